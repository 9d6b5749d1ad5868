// Real Vorbis files decoded, converted to the output rate, downmixed and mixed into captured samples.
#include "KitFixture.h"

#include "engine/base/Log.h"

namespace hss::test {
namespace {

using tovo::test::tones::Tone;

// The cases differ in source rate, channel count, pitch and loudness, yet all are measured at the
// output rate. That exposes a skipped conversion: the 300 Hz tone stored at 8 kHz would come out
// at 300 * 44100 / 8000, about 1654 Hz.
TEST_F(KitTest, TonesPlayAtTheirPitchLengthAndLoudness) {
    struct Case {
        const char* what;
        Tone tone;
        // A sine of peak A has an RMS of A / sqrt 2, and stereo is averaged into one channel.
        // Peaks 0.5 and 0 average to 0.25, so about 0.177 is expected, while two equal sides of
        // 0.4 stay at 0.4.
        double expectedRms;
    };
    const Case cases[] = {
        {"mono 44.1 kHz", {44100, 1, 0.5, 440.0, 0.5f}, 0.5 / std::sqrt(2.0)},
        {"stereo 22.05 kHz, right silent: halved", {22050, 2, 0.5, 440.0, 0.5f, 0.0f}, 0.25 / std::sqrt(2.0)},
        {"stereo 44.1 kHz, equal sides: kept", {44100, 2, 0.5, 440.0, 0.4f}, 0.4 / std::sqrt(2.0)},
        {"mono 48 kHz", {48000, 1, 0.5, 1000.0, 0.3f}, 0.3 / std::sqrt(2.0)},
        {"mono 8 kHz", {8000, 1, 0.5, 300.0, 0.5f}, 0.5 / std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the capture so that sample 0 is the start of this case; the positions from at()
        // below count from there.
        m_capture->clearSamples();
        Sound* sound = load(c.tone);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->getSourceRate(), c.tone.rate);
        EXPECT_EQ(sound->getSourceChannels(), c.tone.channels);
        EXPECT_NEAR(sound->getDuration(), c.tone.seconds, 0.001);
        ASSERT_NE(play(sound), nullptr);
        // Runs 0.2 s past the tone, so that its end lies inside the capture and can be measured.
        advance(0.7);

        const tones::Samples out = samples();
        const tones::Span span = tones::soundingSpan(out);
        // The sine starts at zero, below the loudness threshold, so even a prompt start is first
        // heard at sample 1. The end may be off by 5 ms, about 220 samples.
        EXPECT_LE(span.begin, 2u);
        EXPECT_NEAR(static_cast<double>(span.end), at(c.tone.seconds), 0.005 * kRate);
        // Leaves out 50 ms at either end, where the tone's edges would disturb pitch and RMS.
        const size_t from = at(0.05), to = at(c.tone.seconds - 0.05);
        EXPECT_NEAR(tones::pitch(out, from, to, kRate), c.tone.frequency, c.tone.frequency * 0.005);
        EXPECT_NEAR(tones::rms(out, from, to), c.expectedRms, c.expectedRms * 0.05);
        m_speaker->releaseSound(sound);
    }
}

TEST_F(KitTest, ChannelsAreSummedFromTheMomentTheyAreUnpaused) {
    Sound* low = load(tone(1.0, 440.0, 0.3f));
    Sound* high = load(tone(1.0, 660.0, 0.3f));
    // Starting paused claims the channel without a sound. The low tone then runs from 0.2 to 1.2 s
    // and the high one from 0.3 to 1.3 s, which gives the windows measured below.
    Channel* first = m_speaker->playSound(low, kPlayAnyFreeChannel | kPlayPaused);
    ASSERT_NE(first, nullptr);
    advance(0.2);
    first->unpause();
    advance(0.1);
    ASSERT_NE(play(high), nullptr);
    advance(1.2);

    const tones::Samples out = samples();
    const tones::Span span = tones::soundingSpan(out);
    EXPECT_NEAR(static_cast<double>(span.begin), at(0.2), 2);  // silent while paused
    EXPECT_NEAR(static_cast<double>(span.end), at(1.3), 0.005 * kRate);
    EXPECT_NEAR(tones::rms(out, at(0.22), at(0.28)), 0.3 / std::sqrt(2.0), 0.01);
    // Two uncorrelated tones of peak 0.3 sum to an RMS of 0.3; averaging would give half of that.
    EXPECT_NEAR(tones::rms(out, at(0.35), at(1.15)), 0.3, 0.015);
    // The low tone ended at 1.2 s, so only the high one is left here.
    EXPECT_NEAR(tones::pitch(out, at(1.21), at(1.29), kRate), 660.0, 5.0);
}

TEST_F(KitTest, CopiedDataOutlivesTheCallersBufferAndDecodingAtLoadSoundsTheSame) {
    std::string bytes = tones::encodeTone({22050, 2, 0.4, 440.0, 0.5f, 0.2f});
    Sound* streamed = m_speaker->createSound(bytes.data(), kMemoryCopy, bytes.size());
    Sound* decoded = m_speaker->createSound(bytes.data(), kMemoryCopy | kSoundDecodeAtLoad, bytes.size());
    std::fill(bytes.begin(), bytes.end(), 'x');  // the kit holds copies of its own
    ASSERT_NE(streamed, nullptr);
    ASSERT_NE(decoded, nullptr);

    ASSERT_NE(play(streamed), nullptr);
    advance(0.5);
    const tones::Samples fromStream = samples();
    // Both captures must start at sample 0 and last 0.5 s, or the sample-by-sample comparison
    // below would fail on alignment alone.
    m_capture->clearSamples();
    ASSERT_NE(play(decoded), nullptr);
    advance(0.5);
    const tones::Samples fromMemory = samples();

    // Two silent captures would also be equal, so this first proves that something was heard.
    EXPECT_GT(tones::rms(fromStream, 0, fromStream.size()), 0.1);
    EXPECT_EQ(fromStream, fromMemory);
}

TEST_F(KitTest, DataTheKitCannotReadGivesNoSoundAndOneLogLine) {
    const std::string vorbis = tones::encodeTone(tone(0.2));
    struct Case {
        const char* what;
        std::string bytes;
        unsigned flags;
    };
    // The last case holds a complete Vorbis file and is refused for its flags alone, as
    // kSoundFromMemory is not among them.
    const Case cases[] = {
        {"text", "this is not a sound file at all", kMemoryCopy},
        {"truncated Vorbis headers", vorbis.substr(0, 200), kMemoryCopy},
        {"no data", "", kMemoryCopy},
        {"not marked as memory", vorbis, kSoundCopyData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::LogCapture log;
        EXPECT_EQ(m_speaker->createSound(c.bytes.data(), c.flags, c.bytes.size()), nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // A refused sound must not stay behind in the speaker's count.
    EXPECT_EQ(m_speaker->getSoundCount(), 0u);
    EXPECT_EQ(m_speaker->playSound(nullptr, kPlayAnyFreeChannel), nullptr);
}

TEST_F(KitTest, ACorruptedStreamPlaysWhatItCanAndEnds) {
    tones::Tone noisy = tone(1.0);
    noisy.noise = 0.05f;  // audio pages well beyond the headers
    std::string bytes = tones::encodeTone(noisy);
    const size_t damage = bytes.size() * 6 / 10;
    // Changes every seventh byte of a 600-byte stretch that starts at 60% of the file, 86 bytes in
    // all. The headers stay intact, so the sound can still be created.
    for (size_t i = damage; i < damage + 600; i += 7) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    Sound* sound = m_speaker->createSound(bytes.data(), kMemoryCopy, bytes.size());
    ASSERT_NE(sound, nullptr);
    RecordingListener listener;
    sound->addListener(&listener, kEventChannelStopped, nullptr);
    ASSERT_NE(play(sound), nullptr);
    advance(1.5);
    // The damage must neither swallow the stop notification nor repeat it.
    EXPECT_EQ(listener.heard(kEventChannelStopped).size(), 1u);
    EXPECT_GT(tones::rms(samples(), at(0.05), at(0.3)), 0.3);
}

}  // namespace
}  // namespace hss::test
