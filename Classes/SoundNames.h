// The one list of the sound names the game plays. Here: the effects played by fixed names, the flower
// notes of the grass and the voice-over samples the selector preloads; the programme table
// (SportLevelDesc.h) adds each day's step lines, random lines and theme tune. GameSounds::list() joins
// them: the pack check prints that answer (tovo_pack_check --list-names) and the pack's audio stage makes
// exactly those sounds, so a name added here or in the table fails the first stage that lacks its source.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace GameSounds {

// Effects played by fixed names (sound names below "res/sounds/").
inline constexpr const char* kClick = "other/click";         // button taps in the menus, selector and About
inline constexpr const char* kButtonFeedback = "fx-button";  // the button-press feedback of the settings
inline constexpr const char* kLogo = "logo";                 // the boot screen's jingle
inline constexpr const char* kStartGame = "startgame";       // the selector's greeting
inline constexpr std::array<const char*, 4> kEffects = {kClick, kButtonFeedback, kLogo, kStartGame};

// A tap on the grass plays one of kFlowerCount notes, named by kFlowerFormat with 1 .. kFlowerCount.
inline constexpr const char* kFlowerFormat = "other/sc-other-flower-%1lu";
inline constexpr int kFlowerCount = 8;
// The name of flower note `n` ("other/sc-other-flower-3" for 3). Any thread.
std::string flowerName(int n);

// The voice-over samples the selector preloads, in ascending byte order: every voice line of the seven
// programmes by day prefix (their step lines, the cue lines their animations speak, their random lines),
// and four names without a prefix.
// clang-format off
inline constexpr std::array<const char*, 234> kSelectorPreloadSamples = {
    "ch-1", "ch-10", "ch-12-1", "ch-12-2", "ch-12-3", "ch-12-4", "ch-13", "ch-14-1", "ch-14-2", "ch-14-3",
    "ch-14-4", "ch-14-5", "ch-14-6", "ch-2", "ch-3", "ch-4", "ch-5", "ch-6", "ch-7", "ch-8", "ch-9", "ch-o-1",
    "ch-o-10", "ch-o-11", "ch-o-2", "ch-o-3", "ch-o-4", "ch-o-5", "ch-o-6", "ch-o-7", "ch-o-8", "ch-o-9",
    "finish",
    "other",
    "p-1", "p-10", "p-11", "p-12", "p-13-1", "p-13-2", "p-13-3", "p-13-4", "p-14-1", "p-14-2", "p-14-3",
    "p-14-4", "p-2", "p-3", "p-4", "p-5", "p-6", "p-7", "p-8", "p-9", "p-o-1", "p-o-10", "p-o-11", "p-o-12",
    "p-o-13", "p-o-2", "p-o-3", "p-o-4", "p-o-5", "p-o-6", "p-o-7", "p-o-8", "p-o-9",
    "pt-1", "pt-10", "pt-11-1", "pt-11-2", "pt-11-3", "pt-11-4", "pt-12-1", "pt-12-2", "pt-12-3", "pt-12-4",
    "pt-12-5", "pt-12-6", "pt-13", "pt-2", "pt-3", "pt-4", "pt-5", "pt-6", "pt-7", "pt-8", "pt-9", "pt-o-1",
    "pt-o-10", "pt-o-11", "pt-o-12", "pt-o-13", "pt-o-14", "pt-o-15", "pt-o-2", "pt-o-3", "pt-o-4", "pt-o-5",
    "pt-o-6", "pt-o-7", "pt-o-8", "pt-o-9",
    "sounds.list",
    "sr-1", "sr-10", "sr-11", "sr-12", "sr-13-1", "sr-13-2", "sr-13-3", "sr-13-4", "sr-14-1", "sr-14-2",
    "sr-14-3", "sr-14-4", "sr-14-5", "sr-14-6", "sr-2", "sr-3", "sr-4", "sr-5", "sr-6", "sr-7", "sr-8", "sr-9",
    "sr-o-1", "sr-o-10", "sr-o-11", "sr-o-12", "sr-o-13", "sr-o-14", "sr-o-2", "sr-o-3", "sr-o-4", "sr-o-5",
    "sr-o-6", "sr-o-7", "sr-o-8", "sr-o-9",
    "startgame",
    "su-1", "su-10", "su-11", "su-12-1", "su-12-2", "su-12-3", "su-12-4", "su-13-1", "su-13-2", "su-13-3",
    "su-13-4", "su-13-5", "su-13-6", "su-2", "su-3", "su-4", "su-5", "su-6", "su-7", "su-8", "su-9", "su-o-1",
    "su-o-2", "su-o-3", "su-o-4", "su-o-5", "su-o-6", "su-o-7", "su-o-8", "su-o-9",
    "vo-1", "vo-10", "vo-11-1", "vo-11-2", "vo-11-3", "vo-11-4", "vo-11-5", "vo-11-6", "vo-12-1", "vo-12-2",
    "vo-12-3", "vo-12-4", "vo-2", "vo-3", "vo-4", "vo-5", "vo-6", "vo-7", "vo-8", "vo-9", "vo-o-1", "vo-o-2",
    "vo-o-3", "vo-o-4", "vo-o-5", "vo-o-6", "vo-o-7", "vo-o-8", "vo-o-9",
    "vt-1", "vt-10", "vt-11", "vt-12-1", "vt-12-2", "vt-12-3", "vt-12-4", "vt-12-5", "vt-12-6", "vt-13",
    "vt-14-1", "vt-14-2", "vt-14-3", "vt-14-4", "vt-2", "vt-3", "vt-4", "vt-5", "vt-6", "vt-7", "vt-8", "vt-9",
    "vt-o-1", "vt-o-10", "vt-o-11", "vt-o-12", "vt-o-2", "vt-o-3", "vt-o-4", "vt-o-5", "vt-o-6", "vt-o-7",
    "vt-o-8", "vt-o-9",
};
// clang-format on

// The two names of kSelectorPreloadSamples that are no sounds: the folder "other" and the list file
// "sounds.list". Preloading them finds no file, which the sound manager takes quietly.
bool isPreloadOnly(std::string_view name);

// Every sound the game plays, each list sorted and without repeats.
struct Names {
    std::vector<std::string> voiceLines;  // bare names; the game puts the language folder before them
    std::vector<std::string> effects;     // below "res/sounds/": kEffects and the flower notes
    std::vector<std::string> themes;      // below "res/music/": the programmes' theme tunes
};

// The voice lines of kSelectorPreloadSamples (less the preload-only names) and of every programme (step
// lines and numbered random lines), the effects and the theme tunes. Any thread.
Names list();

}  // namespace GameSounds
