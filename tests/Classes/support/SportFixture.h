// The exercise scene's test fixture: the real level over a small generated resource folder (a scene file
// per weekday with "bkg-wall" and "spine-node", a one-bone skeleton per character carrying every
// animation of its programme, real Vorbis voice lines and theme music, the menu file and the close
// button's sheet), GL through Mesa's software renderer, the director's virtual clock at 30 fps, touches
// and keys through the event dispatcher, and the trace captured.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/core/Node.h"
#include "tests/support/TempDir.h"

class SportLevel;
class InGameMenu;

namespace sport::test {

inline constexpr double kFrame = 1.0 / 30.0;

// One animation of a fixture skeleton: its loop length and its event keys (a JSON array's items, e.g.
// {"time": 1, "event": "loop-end"}).
struct AnimationSpec {
    float duration = 2.f;
    std::string events = R"({"time": 2, "event": "loop-end"})";
};

// One trace line's fields that the tests read.
struct Traced {
    double t = 0.0;
    std::string name;
    std::string line;
};

class SportTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // ---- Resources (before openLevel) ------------------------------------------------------------
    // Gives the skeleton's animation its own events (default: 2-s loops with a "loop-end" at the end).
    void setAnimation(const std::string& skeleton, const std::string& animation, const AnimationSpec& spec);
    // Leaves the animation out of the skeleton.
    void dropAnimation(const std::string& skeleton, const std::string& animation);
    // Writes a file below the resource root ("res/..."), or removes it with `remove`.
    void writeResource(const std::string& path, const std::string& bytes);
    void removeResource(const std::string& path);
    // A JPEG picture of one colour below the resource root.
    void writeJpeg(const std::string& path, int width, int height);
    // Marks today's start and end ads as shown, so that no ad interferes (the fixture does it at set-up).
    void stampAdsToday();
    void clearAdsStamps();

    // ---- Running ---------------------------------------------------------------------------------
    // Writes the skeletons, changes to the named level and runs the frame that shows it. Answers the
    // level (g_level), or null when the factory refused it.
    SportLevel* openLevel(const std::string& name);
    void runSeconds(double seconds);
    void runFrames(int frames);
    // Runs frame by frame until `done` answers true or `limit` seconds have passed; answers whether it did.
    template <class Done>
    bool runUntil(Done done, double limit) {
        for (double waited = 0.0; waited < limit; waited += kFrame) {
            if (done()) return true;
            runFrames(1);
        }
        return done();
    }
    double now() const;

    // ---- Input -----------------------------------------------------------------------------------
    // A tap (touch began and ended) at the world centre of `node`, or at a design point.
    void tapNode(eng::Node* node);
    void tapAt(const eng::Vec2& point);
    void pressBack();
    InGameMenu* menu() const;
    // The countdown's text and whether it shows.
    std::string countText() const;
    bool countShown() const;

    // ---- Observation -----------------------------------------------------------------------------
    // Trace lines of a kind, with "t" and "name" read out.
    std::vector<Traced> traced(const char* kind) const;
    // Voice lines played: the sound names below "res/sounds/en/", in order.
    std::vector<Traced> voiceLines() const;
    // Changes to the day selector asked of the registry.
    std::vector<Traced> departures() const;
    std::string animationOnTrack0() const;

    tovo::test::TempDir m_dir;
    eng::trace::Capture m_trace;
    std::map<std::string, std::map<std::string, AnimationSpec>> m_animations;  // skeleton -> animations
    std::string m_tone;  // a short Vorbis tone, the bytes of every voice line and tune

private:
    void writeProgrammes();
    void writeSkeleton(const std::string& skeleton);
};

// Reads a number or a string field of a JSON trace line ("" / 0 when absent).
std::string fieldText(const std::string& line, const std::string& key);
double fieldNumber(const std::string& line, const std::string& key);

}  // namespace sport::test
