// What the game asks of the resource pack, checked against a pack on disk: the animations, hit areas and
// cue events of every skeleton, the nodes of every scene file, the pictures the levels name, and every
// sound in both languages; one voice at a time in every programme. Main thread; the resource search paths
// must start at the pack root and a GL context must be current (pictures and skeleton pages are loaded as the
// game loads them).
#pragma once

#include <set>
#include <string>
#include <vector>

namespace tovo::packcheck {

// The problems found, one per missing or broken name, and how many names were looked at.
class Report {
public:
    void fail(const std::string& file, const std::string& what) { m_problems.push_back(file + ": " + what); }
    void checked(int count = 1) { m_checked += count; }

    const std::vector<std::string>& problems() const { return m_problems; }
    int checkedCount() const { return m_checked; }

private:
    std::vector<std::string> m_problems;
    int m_checked = 0;
};

// What the game asks of one skeleton.
struct SkeletonNeeds {
    std::string name;
    std::vector<std::string> animations;
    std::vector<std::string> hitAreas;
    bool character = false;  // an exercise character: its cue events must name voice lines
    std::string idle;        // a character's idle animation (the rest steps loop it too)
};

// Every skeleton the game loads: the programme table's skeletons with their idle and step animations (in
// playing order, the idle one repeated), "00-screen" ("active", "active-eng", hit areas "select-bb-1"..
// "select-bb-7"), "tiger" and "cat" ("active"), "bootscreen" ("animation").
std::vector<SkeletonNeeds> skeletonTable();

// Every skeleton of skeletonTable() in the pack. Answers the voice lines that the characters' cue events
// name.
std::set<std::string> checkSkeletons(Report& report);

// Every scene file with the nodes the levels look up (one table row per file), every picture, sheet
// frame and font those files name, and the pictures and sheet frame of the house ads.
void checkScenes(Report& report);

// Every label of every scene file against the pixels drawn behind it, and the selector's day names
// against their pills: 4.5:1 for small text, 3:1 for large bold text; every label in a font of the pack.
void checkContrast(Report& report);

// Every voice line in "ru" and "en" (the programmes' step and random lines, the selector's preload list,
// `cueLines`), every effect and every theme tune, each an Ogg stream.
void checkSounds(Report& report, const std::set<std::string>& cueLines);

// Every moment at which two voice lines of a programme would sound at once, in either language (from the
// programme table, the characters' cue events and the lines' lengths), and every closing line that does not
// end a second before its step does.
void checkVoiceOverlap(Report& report);

}  // namespace tovo::packcheck
