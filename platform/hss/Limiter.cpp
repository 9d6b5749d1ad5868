// The master bus's soft limiter.
#include "hss/Limiter.h"

#include <algorithm>
#include <cmath>

namespace hss {

Limiter::Limiter(unsigned rate)
    : m_holdFrames(static_cast<unsigned>(kHoldSeconds * rate)),
      m_release(static_cast<float>(std::exp(-1.0 / (kReleaseSeconds * rate)))) {}

void Limiter::reset() {
    m_envelope = 0.f;
    m_gain = 1.f;
    m_holdLeft = 0;
}

float Limiter::curve(float level) {
    if (level <= kKnee) return level;
    // Slope 1 at the knee (no corner), bending towards the ceiling: concave, so curve(a) / a only falls.
    constexpr float span = kCeiling - kKnee;
    return kKnee + span * std::tanh((level - kKnee) / span);
}

void Limiter::process(float* samples, size_t frames) {
    // The envelope is never below the sample's own level and curve(a) / a falls with a, so every sample
    // comes out at most at curve(|x|), under the ceiling.
    for (size_t i = 0; i < frames; ++i) {
        const float level = std::fabs(samples[i]);
        if (level >= m_envelope) {
            m_envelope = level;
            m_holdLeft = m_holdFrames;
            m_gain = level > kKnee ? curve(level) / level : 1.f;
        } else if (m_holdLeft > 0) {
            --m_holdLeft;
        } else if (m_envelope > kKnee) {
            m_envelope = std::max(m_envelope * m_release, level);
            m_gain = m_envelope > kKnee ? curve(m_envelope) / m_envelope : 1.f;
        } else {
            m_envelope = level;  // under the knee the gain is 1 whatever the envelope; follow the signal
        }
        samples[i] *= m_gain;
    }
}

}  // namespace hss
