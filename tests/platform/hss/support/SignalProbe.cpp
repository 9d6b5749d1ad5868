// Simple measures of captured audio.
#include "tests/platform/hss/support/SignalProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tovo::test::tones {
namespace {
// Maps -32768 to exactly -1.0, and 32767 to just under 1.0.
constexpr double kFullScale = 32768.0;

bool loud(int16_t s, double threshold) {
    // Widened to int first, as the magnitude of -32768 doesn't fit in 16 bits. At a threshold of
    // 0.01 the limit is 327.68, so 328 is loud and 327 is not.
    return std::abs(static_cast<int>(s)) > threshold * kFullScale;
}
}  // namespace

double rms(const Samples& samples, size_t begin, size_t end) {
    end = std::min(end, samples.size());
    if (begin >= end) return 0.0;
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i) {
        const double v = samples[i] / kFullScale;
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(end - begin));
}

double pitch(const Samples& samples, size_t begin, size_t end, unsigned rate) {
    end = std::min(end, samples.size());
    if (begin + 1 >= end) return 0.0;
    size_t first = 0, last = 0, crossings = 0;
    for (size_t i = begin + 1; i < end; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    // The crossings enclose one period fewer than their number. Crossings at 100, 200 and 300 at
    // 44100 Hz give 2 * 44100 / 200 = 441 Hz.
    return static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
}

Span soundingSpan(const Samples& samples, double threshold) {
    Span span;
    const auto first =
        std::find_if(samples.begin(), samples.end(), [&](int16_t s) { return loud(s, threshold); });
    if (first == samples.end()) return span;
    const auto last =
        std::find_if(samples.rbegin(), samples.rend(), [&](int16_t s) { return loud(s, threshold); });
    span.begin = static_cast<size_t>(first - samples.begin());
    // The distance from the reverse iterator to rend() is already one past the sample's index: a
    // last loud sample at index 9 gives 10.
    span.end = static_cast<size_t>(samples.rend() - last);
    return span;
}

size_t longestQuietRun(const Samples& samples, size_t begin, size_t end, double threshold) {
    end = std::min(end, samples.size());
    size_t longest = 0, run = 0;
    for (size_t i = begin; i < end; ++i) {
        // A loud sample resets the count, and a quiet one extends it.
        run = loud(samples[i], threshold) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

}  // namespace tovo::test::tones
