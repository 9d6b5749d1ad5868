// The master bus: whatever the channels sum to stays under full scale, a line alone below the knee passes
// untouched, and a line under a loud burst gets its level back once the burst is over.
#include "KitFixture.h"

#include "hss/Limiter.h"
#include "hss/VorbisDecoder.h"

namespace hss::test {
namespace {

int peakOf(const tones::Samples& samples, size_t begin, size_t end) {
    int peak = 0;
    for (size_t i = begin; i < std::min(end, samples.size()); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

TEST(LimiterCurve, IsTheIdentityUpToTheKneeThenBendsSmoothlyTowardsTheCeiling) {
    EXPECT_EQ(Limiter::curve(0.25f), 0.25f);
    EXPECT_EQ(Limiter::curve(Limiter::kKnee), Limiter::kKnee);
    // No corner at the knee: the slope just above it is still about 1.
    EXPECT_NEAR((Limiter::curve(Limiter::kKnee + 1e-3f) - Limiter::kKnee) / 1e-3f, 1.0f, 0.01f);
    float previous = Limiter::kKnee;
    for (const float level : {0.6f, 0.9f, 1.0f, 2.0f}) {
        SCOPED_TRACE(level);
        const float out = Limiter::curve(level);
        EXPECT_GT(out, previous) << "louder in, louder out";
        EXPECT_LT(out, Limiter::kCeiling);
        previous = out;
    }
    for (const float level : {16.0f, 1e6f}) EXPECT_LE(Limiter::curve(level), Limiter::kCeiling);
}

TEST_F(KitTest, ASumOfLoudChannelsNeverReachesFullScaleAndStaysSteady) {
    // Eight loud tones started together, then eight more on top: sums of up to sixteen times full scale.
    for (int i = 0; i < 16; ++i) {
        tones::Tone t = tone(1.0, 110.0 * (i + 2), 0.9f);
        t.noise = 0.05f;
        ASSERT_NE(play(load(t)), nullptr);
        if (i == 7) advance(0.5);
    }
    advance(1.0);
    const tones::Samples out = samples();
    const int ceiling = static_cast<int>(Limiter::kCeiling * 32768.0f) + 1;
    EXPECT_LE(peakOf(out, 0, out.size()), ceiling) << "never full scale, never past the ceiling";
    EXPECT_GT(peakOf(out, at(0.1), at(0.4)), static_cast<int>(Limiter::kKnee * 32768)) << "the sum is loud";
    // While the sum stays loud, the gain stays put: no pumping from one 50-ms window to the next.
    for (int window = 0; window < 6; ++window) {
        const double t = 0.1 + 0.05 * window;
        SCOPED_TRACE(t);
        const double now = tones::rms(out, at(t), at(t + 0.05));
        const double next = tones::rms(out, at(t + 0.05), at(t + 0.1));
        EXPECT_NEAR(20 * std::log10(next / now), 0.0, 0.5);
    }
}

TEST_F(KitTest, ALineAloneBelowTheKneePassesSampleForSample) {
    tones::Tone line = tone(0.6, 330.0, 0.4f);
    line.noise = 0.03f;
    const std::string bytes = tones::encodeTone(line);
    Sound* sound = m_speaker->createSound(bytes.data(), kMemoryCopy, bytes.size());
    ASSERT_NE(play(sound), nullptr);
    advance(0.7);
    const tones::Samples out = samples();

    auto decoder = VorbisDecoder::open(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(decoder);
    std::vector<float> source(at(0.7));
    source.resize((*decoder)->read(source.data(), source.size()));
    ASSERT_GT(source.size(), at(0.5));
    int differ = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        const long expected = std::lround(source[i] * 32767.0f);
        if (std::abs(out[i] - expected) > 1) ++differ;
    }
    EXPECT_EQ(differ, 0) << "of " << source.size() << " samples";
}

TEST_F(KitTest, ALineUnderALoudBurstGetsItsLevelBackWhenTheBurstEnds) {
    ASSERT_NE(play(load(tone(2.0, 440.0, 0.3f))), nullptr);  // the line
    advance(0.3);
    ASSERT_NE(play(load(tone(0.3, 660.0, 0.95f))), nullptr);  // a fanfare on top of it
    advance(1.7);
    const tones::Samples out = samples();
    const double alone = tones::rms(out, at(0.1), at(0.3));
    EXPECT_NEAR(alone, 0.3 / std::sqrt(2.0), 0.01);
    EXPECT_LT(peakOf(out, at(0.3), at(0.6)), 32767);
    // The release takes a fraction of a second: half a second after the burst the line is as loud as before.
    EXPECT_NEAR(tones::rms(out, at(1.1), at(1.3)), alone, alone * 0.01);
}

}  // namespace
}  // namespace hss::test
