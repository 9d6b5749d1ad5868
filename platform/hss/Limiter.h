// The master bus's soft limiter: whatever the channels sum to, the output stays under full scale.
#pragma once

#include <cstddef>

namespace hss {

// A peak limiter without look-ahead (so the mix keeps its timing to the sample). Below the knee a sample
// passes unchanged; above it the gain follows the signal's peak envelope (instant attack, a short hold,
// a smooth release), shaped by a smooth knee that approaches the ceiling and never reaches it. The gain
// moves only when the peak does, so a sum that stays loud is turned down evenly, without distorting it
// and without pumping. Used on the audio thread only (under the kit's lock).
class Limiter {
public:
    static constexpr float kKnee = 0.5f;       // -6 dBFS: below it nothing changes
    static constexpr float kCeiling = 0.891f;  // -1 dBFS: never reached
    static constexpr double kHoldSeconds = 0.02;
    static constexpr double kReleaseSeconds = 0.15;  // time constant of the return to unity gain

    explicit Limiter(unsigned rate);

    // Limits `frames` samples in place.
    void process(float* samples, size_t frames);
    // Forgets the envelope (a new output).
    void reset();

    // The level a steady peak of `level` comes out at: itself up to the knee, then a smooth curve that
    // bends towards the ceiling.
    static float curve(float level);

private:
    float m_envelope = 0.f;  // the peak level the gain is set for
    float m_gain = 1.f;
    unsigned m_holdFrames;
    unsigned m_holdLeft = 0;
    float m_release;  // the envelope's factor per frame once the hold is over
};

}  // namespace hss
