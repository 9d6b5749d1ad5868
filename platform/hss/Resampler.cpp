// Linear-interpolation rate conversion of mono frame streams.
#include "hss/Resampler.h"

#include <cstring>

namespace hss {
namespace {
// Produces each output frame by blending two neighbouring input frames, with refill() keeping such
// a pair in the buffer. read() moves the position by whole frames in m_start and by a remainder in
// m_phase. When the pair runs out, refill() carries over what is still needed and reads more,
// until a short read marks the end of the input.
constexpr size_t kInputChunk = 1024;
}

LinearResampler::LinearResampler(std::unique_ptr<FrameSource> input, unsigned inputRate, unsigned outputRate)
    : m_input(std::move(input)),
      m_inputRate(inputRate),
      m_outputRate(outputRate),
      m_phaseScale(1.0f / static_cast<float>(outputRate)),
      m_buffer(kInputChunk + 1) {}

bool LinearResampler::refill() {
    if (m_inputEnded) return false;
    if (m_start <= m_count) {
        const size_t keep = m_count - m_start;
        std::memmove(m_buffer.data(), m_buffer.data() + m_start, keep * sizeof(float));
        m_count = keep;
        m_start = 0;
    } else {
        // For example, 96000 to 8000 Hz moves 12 frames per output: with 1024 frames buffered,
        // m_start goes from 1020 to 1032, leaving 8 to skip.
        m_start -= m_count;  // frames still to skip in the input that follows
        m_count = 0;
    }
    const size_t want = kInputChunk - m_count;
    const size_t got = m_input->read(m_buffer.data() + m_count, want);
    m_count += got;
    if (got < want) {
        m_inputEnded = true;
        m_buffer[m_count++] = 0.f;  // fade the last frame out instead of dropping it
    }
    return true;
}

size_t LinearResampler::read(float* out, size_t frames) {
    size_t produced = 0;
    while (produced < frames) {
        if (m_start + 1 >= m_count) {
            if (!refill()) break;
            // Checked again because m_start may still lie beyond the frames just read.
            continue;
        }
        const float a = m_buffer[m_start];
        const float b = m_buffer[m_start + 1];
        out[produced++] = a + (b - a) * (static_cast<float>(m_phase) * m_phaseScale);
        // From 22050 to 44100 Hz the phase goes 0, 22050, then back to 0 with m_start one further,
        // so every second output is a midpoint.
        m_phase += m_inputRate;
        while (m_phase >= m_outputRate) {
            m_phase -= m_outputRate;
            ++m_start;
        }
    }
    return produced;
}

std::unique_ptr<FrameSource> convertRate(std::unique_ptr<FrameSource> input, unsigned inputRate,
                                         unsigned outputRate) {
    if (!input || inputRate == outputRate || inputRate == 0 || outputRate == 0) return input;
    return std::make_unique<LinearResampler>(std::move(input), inputRate, outputRate);
}

}  // namespace hss
