// Band-limited rate conversion of mono frame streams over libsoxr's streaming interface.
#include "hss/Resampler.h"

#include <soxr.h>

#include "engine/base/Log.h"

namespace hss {
namespace {
// Pulls mono float frames from an input stream in chunks and runs them through a libsoxr
// converter, handing out frames at the new rate. convertRate decides whether a converter is
// needed, and create builds one or gives null. read carries untaken input and the end state from
// call to call, so the output is one continuous stream however the caller sizes its reads.
constexpr size_t kInputChunk = 1024;
}

std::unique_ptr<BandLimitedResampler> BandLimitedResampler::create(std::unique_ptr<FrameSource> input,
                                                                   unsigned inputRate, unsigned outputRate) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);  // on the audio thread itself, no helpers
    soxr_error_t error = nullptr;
    soxr_t converter = soxr_create(inputRate, outputRate, 1, &error, &io, &quality, &runtime);
    if (converter == nullptr || error != nullptr) {
        eng::engineLog("hss: no rate converter from %u to %u Hz (%s)", inputRate, outputRate,
                       soxr_strerror(error));
        soxr_delete(converter);
        return nullptr;
    }
    return std::unique_ptr<BandLimitedResampler>(new BandLimitedResampler(std::move(input), converter));
}

BandLimitedResampler::BandLimitedResampler(std::unique_ptr<FrameSource> input, soxr* converter)
    : m_input(std::move(input)), m_converter(converter), m_buffer(kInputChunk) {}

BandLimitedResampler::~BandLimitedResampler() {
    soxr_delete(m_converter);
}

size_t BandLimitedResampler::read(float* out, size_t frames) {
    size_t produced = 0;
    while (produced < frames && !m_flushed) {
        if (m_start == m_count && !m_inputEnded) {
            m_count = m_input->read(m_buffer.data(), m_buffer.size());
            m_start = 0;
            // A short read marks the end, as FrameSource promises: 2500 frames arrive as 1024,
            // 1024 and 452. An input of exactly 1024 shows its end only when the next read gives
            // 0.
            m_inputEnded = m_count < m_buffer.size();
        }
        const size_t available = m_count - m_start;
        // Once the input has ended and every frame is in, a null input asks for the filter's tail.
        const bool flushing = m_inputEnded && available == 0;
        size_t taken = 0, given = 0;
        const soxr_error_t error = soxr_process(m_converter, flushing ? nullptr : m_buffer.data() + m_start,
                                                available, &taken, out + produced, frames - produced, &given);
        if (error != nullptr) {
            eng::engineLog("hss: rate conversion failed (%s); the sound ends here", error);
            m_flushed = true;
            break;
        }
        // The converter may take less than it was offered once `out` is full; the rest waits in
        // m_buffer for the next call.
        m_start += taken;
        produced += given;
        // The loop condition leaves room in `out` on each pass, so getting nothing while flushing
        // means the tail is used up.
        if (flushing && given == 0) m_flushed = true;
    }
    return produced;
}

std::unique_ptr<FrameSource> convertRate(std::unique_ptr<FrameSource> input, unsigned inputRate,
                                         unsigned outputRate) {
    // A null input comes back as null, so one null check covers both it and a failed converter.
    if (!input || inputRate == outputRate || inputRate == 0 || outputRate == 0) return input;
    return BandLimitedResampler::create(std::move(input), inputRate, outputRate);
}

}  // namespace hss
