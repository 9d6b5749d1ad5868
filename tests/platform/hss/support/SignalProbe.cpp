// Simple measures of captured audio.
#include "tests/platform/hss/support/SignalProbe.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>

namespace tovo::test::tones {
namespace {
// Dividing by 32768 maps 16-bit samples to -1.0 up to just under 1.0. Levels, thresholds and the
// 16-bit spectrum overload share this scale; pitch needs only the signs.
constexpr double kFullScale = 32768.0;

// Widening to int first lets -32768 become 32768. The comparison is strict: at threshold 0.01 the
// limit is 327.68, so 327 is quiet and 328 loud.
bool loud(int16_t s, double threshold) {
    return std::abs(static_cast<int>(s)) > threshold * kFullScale;
}

// In-place iterative radix-2 FFT; `data.size()` is a power of two.
void fft(std::vector<std::complex<double>>& data) {
    const size_t n = data.size();
    // Reorders the input by bit-reversed index, which the in-place passes below need. `j` counts
    // with its carry running from the top bit down: for n = 8 it goes 4, 2, 6 as `i` goes 1, 2, 3.
    // `i < j` swaps each pair once.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
    // Each pass merges neighbouring half-length transforms into ones of `length`. The result is
    // not scaled by 1/n.
    for (size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2.0 * M_PI / static_cast<double>(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += length) {
            std::complex<double> w(1.0);
            for (size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> a = data[i + k], b = data[i + k + length / 2] * w;
                data[i + k] = a + b;
                data[i + k + length / 2] = a - b;
                w *= step;
            }
        }
    }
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
        // Zero counts as non-negative, so -1, 0, 1 gives one crossing, at the 0.
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    // N crossings enclose N - 1 whole periods: 101 crossings spread over 44100 samples at rate
    // 44100 give 100 Hz.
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
    // `last` is a reverse iterator, so its distance to `rend()` is already one past the index: a
    // last loud sample at index 7 gives 8.
    span.end = static_cast<size_t>(samples.rend() - last);
    return span;
}

size_t longestQuietRun(const Samples& samples, size_t begin, size_t end, double threshold) {
    end = std::min(end, samples.size());
    size_t longest = 0, run = 0;
    for (size_t i = begin; i < end; ++i) {
        run = loud(samples[i], threshold) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

double energyAboveRelativeDb(const std::vector<float>& samples, unsigned rate, double splitHz) {
    constexpr size_t kWindow = 4096;
    std::vector<double> power(kWindow / 2 + 1, 0.0);
    std::vector<std::complex<double>> frame(kWindow);
    // A tail that does not fill a window is ignored; with fewer than 4096 samples no window runs
    // and the result is 0.0.
    for (size_t start = 0; start + kWindow <= samples.size(); start += kWindow / 2) {
        for (size_t i = 0; i < kWindow; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / kWindow);
            frame[i] = samples[start + i] * hann;
        }
        fft(frame);
        // The sum is not divided by the window count, as that factor cancels in the ratio.
        for (size_t k = 0; k < power.size(); ++k) power[k] += std::norm(frame[k]);
    }
    double below = 0.0, above = 0.0;
    // Starts at 1 to leave out the DC bin. Bin k lies at k * rate / 4096 Hz, about 10.8 Hz apart
    // at 44100; a bin exactly at the split counts as above.
    for (size_t k = 1; k < power.size(); ++k)
        (static_cast<double>(k) * rate / kWindow < splitHz ? below : above) += power[k];
    if (below <= 0.0) return 0.0;
    return above > 0.0 ? 10.0 * std::log10(above / below) : -300.0;
}

double energyAboveRelativeDb(const Samples& samples, unsigned rate, double splitHz) {
    std::vector<float> values(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) values[i] = static_cast<float>(samples[i] / kFullScale);
    return energyAboveRelativeDb(values, rate, splitHz);
}

}  // namespace tovo::test::tones
