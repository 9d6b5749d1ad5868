// Converts a stream of mono frames from one rate to another by linear interpolation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "hss/FrameSource.h"

namespace hss {

// The position is kept as an exact fraction (input rate over output rate), so long streams do not drift.
// At the end of the input one silent frame is added, so the last frame fades out instead of being cut.
class LinearResampler final : public FrameSource {
public:
    LinearResampler(std::unique_ptr<FrameSource> input, unsigned inputRate, unsigned outputRate);

    size_t read(float* out, size_t frames) override;
    void setLoop(bool loop) override { m_input->setLoop(loop); }
    unsigned takeLoopCount() override { return m_input->takeLoopCount(); }

private:
    bool refill();

    std::unique_ptr<FrameSource> m_input;
    uint32_t m_inputRate;
    uint32_t m_outputRate;
    float m_phaseScale;
    std::vector<float> m_buffer;  // input frames; the next output lies between [m_start] and [m_start + 1]
    size_t m_count = 0;           // valid frames in m_buffer
    size_t m_start = 0;           // may pass m_count when the input rate is the higher one
    uint32_t m_phase = 0;         // position past m_buffer[m_start], in 1/m_outputRate input frames
    bool m_inputEnded = false;
};

// `input` at `inputRate` as a stream at `outputRate` (the input itself when the rates match).
std::unique_ptr<FrameSource> convertRate(std::unique_ptr<FrameSource> input, unsigned inputRate,
                                         unsigned outputRate);

}  // namespace hss
