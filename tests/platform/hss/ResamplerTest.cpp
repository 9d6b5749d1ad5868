// Rate conversion: images of a sweep far under the signal, a flat passband, the stream aligned and whole,
// loops kept, and every play starting from a clean converter.
#include "KitFixture.h"

#include "hss/Resampler.h"

namespace hss::test {
namespace {

// Frames from memory, optionally looping: the converter's input without a decoder in between.
class MemorySource final : public FrameSource {
public:
    explicit MemorySource(std::vector<float> frames) : m_frames(std::move(frames)) {}
    // Rewinds only when more frames are wanted after the last one, so a read that stops exactly at
    // the end counts no loop yet. With 10 frames and looping on, a first read of 25 copies 10, 10
    // and 5, counts two loops and leaves the position at 5. Without looping, a short count marks
    // the end.
    size_t read(float* out, size_t frames) override {
        size_t produced = 0;
        while (produced < frames) {
            if (m_position == m_frames.size()) {
                if (!m_loop) break;
                m_position = 0;
                ++m_loops;
            }
            const size_t n = std::min(frames - produced, m_frames.size() - m_position);
            std::copy_n(m_frames.begin() + static_cast<long>(m_position), n, out + produced);
            produced += n;
            m_position += n;
        }
        return produced;
    }
    void setLoop(bool loop) override { m_loop = loop; }
    // Clears the count as it returns it, so each loop is reported once.
    unsigned takeLoopCount() override { return std::exchange(m_loops, 0u); }

private:
    std::vector<float> m_frames;
    size_t m_position = 0;
    bool m_loop = false;
    unsigned m_loops = 0;
};

// A logarithmic sweep from `from` to `to` Hz over `seconds`.
std::vector<float> sweep(unsigned rate, double from, double to, double seconds, float amplitude) {
    std::vector<float> out(static_cast<size_t>(seconds * rate));
    // The phase below makes the frequency from * exp(k * t), which starts at from and reaches to
    // at the end. From 40 to 9922.5 Hz over 3 s, k is ln(248) / 3, about 1.84. The two ends must
    // differ, as the phase is divided by k.
    const double k = std::log(to / from) / seconds;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        out[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * from * (std::exp(k * t) - 1.0) / k));
    }
    return out;
}

std::vector<float> sine(unsigned rate, double frequency, double seconds, float amplitude) {
    std::vector<float> out(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] =
            amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate));
    return out;
}

// Everything the converter gives, up to `limit` frames.
std::vector<float> convertAll(std::vector<float> input, unsigned from, unsigned to, size_t limit = 1u << 22) {
    std::unique_ptr<FrameSource> stream =
        convertRate(std::make_unique<MemorySource>(std::move(input)), from, to);
    std::vector<float> out;
    float block[1000];
    size_t got = 0;
    // A block short of 1000 frames marks the end of the stream. The limit bounds a stream that
    // never ends; it is tested between blocks, so the result may exceed it by up to 999 frames.
    do {
        got = stream->read(block, 1000);
        out.insert(out.end(), block, block + got);
    } while (got == 1000 && out.size() < limit);
    return out;
}

// The output frame at `seconds`.
size_t frameAt(double seconds) {
    return static_cast<size_t>(seconds * kRate + 0.5);
}

double rmsOf(const std::vector<float>& v, size_t begin, size_t end) {
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i) sum += static_cast<double>(v[i]) * v[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

TEST(Resampler, ASweepThroughThePassbandLeavesItsImagesFarUnderTheSignal) {
    for (const unsigned from : {22050u, 16000u, 32000u, 8000u}) {
        SCOPED_TRACE(from);
        const double nyquist = from / 2.0;
        // The sweep stops at 0.9 of the input's Nyquist frequency, 9922.5 of 11025 Hz for a 22050
        // Hz input, so energy above Nyquist in the output comes from the conversion.
        const std::vector<float> out = convertAll(sweep(from, 40.0, 0.9 * nyquist, 3.0, 0.5f), from, kRate);
        EXPECT_LE(tones::energyAboveRelativeDb(out, kRate, nyquist), -70.0);
    }
}

TEST(Resampler, ThePassbandIsFlat) {
    for (const double fraction : {0.01, 0.2, 0.5, 0.8, 0.9}) {
        const double frequency = fraction * 11025.0;
        SCOPED_TRACE(frequency);
        const std::vector<float> in = sine(22050, frequency, 1.0, 0.5f);
        const std::vector<float> out = convertAll(in, 22050, kRate);
        // Both levels are taken from 0.2 s to 0.8 s, clear of the edges where the converter starts
        // and runs out of input. The 0.1 dB allowed is a gain error of about 1.2 percent.
        const double gain = rmsOf(out, frameAt(0.2), frameAt(0.8)) / rmsOf(in, 22050 / 5, 22050 * 4 / 5);
        EXPECT_NEAR(20.0 * std::log10(gain), 0.0, 0.1);
    }
}

TEST(Resampler, TheOutputIsAlignedWithTheInputAndWhole) {
    // Silence, then a tone from 0.25 s to 0.75 s, then silence to the end at 1 s.
    std::vector<float> in(22050, 0.0f);
    const std::vector<float> tone = sine(22050, 1000.0, 0.5, 0.5f);
    std::copy(tone.begin(), tone.end(), in.begin() + 22050 / 4);
    const std::vector<float> out = convertAll(in, 22050, kRate);
    EXPECT_NEAR(static_cast<double>(out.size()), frameAt(1.0), 4.0) << "neither frames lost nor a long tail";
    // A tenth of the tone's amplitude: high enough to pass over faint ripple ahead of the tone,
    // low enough that the tone crosses it at its second input sample.
    const auto loud = [](float v) { return std::fabs(v) > 0.05f; };
    const size_t first = static_cast<size_t>(std::find_if(out.begin(), out.end(), loud) - out.begin());
    const size_t last =
        out.size() - static_cast<size_t>(std::find_if(out.rbegin(), out.rend(), loud) - out.rbegin());
    EXPECT_NEAR(static_cast<double>(first), frameAt(0.25), 4.0) << "no delay added";
    EXPECT_NEAR(static_cast<double>(last), frameAt(0.75), 4.0);
}

TEST(Resampler, ALoopingStreamGoesOnThroughTheConverterAndReportsItsLoops) {
    auto source = std::make_unique<MemorySource>(sine(22050, 450.0, 0.1, 0.5f));
    std::unique_ptr<FrameSource> stream = convertRate(std::move(source), 22050, kRate);
    stream->setLoop(true);
    std::vector<float> out(frameAt(1.0));
    EXPECT_EQ(stream->read(out.data(), out.size()), out.size());
    // The source holds 0.1 s, so 1 s of output takes ten passes and nine rewinds; the converter
    // may read ahead, so more are allowed.
    EXPECT_GE(stream->takeLoopCount(), 9u);
    // A loop of a whole number of periods is seamless: no frame of the second half departs from the tone.
    for (size_t i = frameAt(0.5); i < out.size(); ++i) {
        const double expected = 0.5 * std::sin(2.0 * M_PI * 450.0 * static_cast<double>(i) / kRate);
        ASSERT_NEAR(out[i], expected, 2e-3) << "frame " << i;
    }
}

TEST_F(KitTest, EveryPlayStartsFromACleanConverterWithNothingOfTheLastSoundInIt) {
    Sound* loud = load({22050, 1, 1.0, 3000.0, 0.9f});
    Sound* silent = load({22050, 1, 0.5, 440.0, 0.0f});
    Channel* channel = play(loud);
    ASSERT_NE(channel, nullptr);
    advance(0.1);
    channel->stop();  // cut in the middle of the tone
    // Drops what the loud sound left in the capture, so the samples examined all come after the
    // stop. The second sound has amplitude zero, so anything audible in them would be left over
    // from the first.
    m_capture->clearSamples();
    ASSERT_NE(play(silent), nullptr);
    advance(0.3);
    const tones::Samples out = samples();
    EXPECT_EQ(tones::soundingSpan(out, 0.0001).length(), 0u) << "no ringing of the tone that was cut";
}

}  // namespace
}  // namespace hss::test
