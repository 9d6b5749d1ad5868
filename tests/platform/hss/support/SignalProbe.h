// Measures captured 16-bit audio for tests: where it sounds, how loud, at what pitch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovo::test::tones {

using Samples = std::vector<int16_t>;

// Root mean square of [begin, end) as a fraction of full scale (a sine of peak A gives A / sqrt 2).
double rms(const Samples& samples, size_t begin, size_t end);

// Pitch of [begin, end) in Hz from its rising zero crossings.
double pitch(const Samples& samples, size_t begin, size_t end, unsigned rate);

// The first sample louder than `threshold` (of full scale) and one past the last; {0, 0} for silence.
struct Span {
    size_t begin = 0;
    size_t end = 0;
    size_t length() const { return end - begin; }
};
Span soundingSpan(const Samples& samples, double threshold = 0.01);

// The longest run of samples no louder than `threshold` inside [begin, end).
size_t longestQuietRun(const Samples& samples, size_t begin, size_t end, double threshold = 0.01);

// The energy above `splitHz` relative to the energy below it, in dB, from the averaged power spectrum of
// `samples` (Hann windows of 4096 frames, half overlapping) at `rate`: how far a converter's images lie
// under the signal. -300 when there is no energy above the split.
double energyAboveRelativeDb(const std::vector<float>& samples, unsigned rate, double splitHz);
double energyAboveRelativeDb(const Samples& samples, unsigned rate, double splitHz);

}  // namespace tovo::test::tones
