// A character's mouth moving with its own voice. The pack stores beside every voice line
// "res/sounds/LANG/NAME.ogg" its loudness envelope "NAME.mouth": a first line "mouth 1 30", then one
// openness value from 0 to 1 a thirtieth of a second. While a line plays, the skeleton's "mouth-open" slot
// shows its open mouth over the smile of the "mouth" slot, the "mouth" bone stretched as far as the
// envelope says; a head in profile (its "mouth" slot empty) keeps the mouth shut, and a frozen skeleton
// (time scale 0, the game's Pause) holds it as it is. Main thread only.
#pragma once

#include "engine/core/Node.h"

#include <optional>
#include <string>
#include <vector>

namespace eng::skel {
class SkeletonAnimation;
}

class SpeakingMouth : public eng::Node {
public:
    // Starts the envelope of `soundName` (as the sound manager names it, "en/p-1") on the mouth of
    // `skeleton`, whose child this node becomes the first time. Lines may overlap: the mouth opens as far
    // as the widest of them. A missing or broken envelope logs one line and leaves the mouth shut; a
    // skeleton without the two mouth slots is left alone.
    static void speak(eng::skel::SkeletonAnimation* skeleton, const std::string& soundName);
    // The speaking mouth of `skeleton`, or null before its first line.
    static SpeakingMouth* of(const eng::skel::SkeletonAnimation* skeleton);

    // The values of an envelope file's text, or nothing (with `error` saying why) when it is not one.
    static std::optional<std::vector<float>> parseEnvelope(const std::string& text, std::string& error);

    // How far the mouth is open now, 0 (shut) to 1.
    float openness() const;

    void update(float dt) override;

private:
    static SpeakingMouth* create();

    struct Line {
        std::vector<float> values;
        double time = 0.0;  // seconds since the line started
    };
    void pose(float openness);

    std::vector<Line> m_lines;
};
