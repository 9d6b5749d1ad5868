// Converts a stream of mono frames from one rate to another with a band-limited filter (libsoxr).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "hss/FrameSource.h"

struct soxr;

namespace hss {

// Streaming, one per channel's play: every new play of a sound builds its own converter, so nothing of a
// previous sound rings into it. Quality: the passband flat to about 91 % of the lower Nyquist frequency,
// images and aliases at least 120 dB down, linear phase; the output is aligned with the input (the
// filter's delay is taken out). At the end of the input the filter's tail is flushed, so the last frames
// fade out as the source does instead of being cut.
class BandLimitedResampler final : public FrameSource {
public:
    // Null (with one log line) when the converter cannot be made for these rates.
    static std::unique_ptr<BandLimitedResampler> create(std::unique_ptr<FrameSource> input,
                                                        unsigned inputRate, unsigned outputRate);
    ~BandLimitedResampler() override;
    BandLimitedResampler(const BandLimitedResampler&) = delete;
    BandLimitedResampler& operator=(const BandLimitedResampler&) = delete;

    size_t read(float* out, size_t frames) override;
    void setLoop(bool loop) override { m_input->setLoop(loop); }
    unsigned takeLoopCount() override { return m_input->takeLoopCount(); }

private:
    BandLimitedResampler(std::unique_ptr<FrameSource> input, soxr* converter);

    std::unique_ptr<FrameSource> m_input;
    soxr* m_converter;
    std::vector<float> m_buffer;  // input frames not yet taken by the converter: [m_start, m_count)
    size_t m_count = 0;
    size_t m_start = 0;
    bool m_inputEnded = false;
    bool m_flushed = false;  // the converter has given its last frame
};

// `input` at `inputRate` as a stream at `outputRate` (the input itself when the rates match).
std::unique_ptr<FrameSource> convertRate(std::unique_ptr<FrameSource> input, unsigned inputRate,
                                         unsigned outputRate);

}  // namespace hss
