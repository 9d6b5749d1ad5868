// The pack's voice lines, theme tunes and effects, decoded with the sound kit's own Vorbis decoder:
// every name the game plays is there in both languages, at the format, length and level it needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Classes/SoundNames.h"
#include "Classes/SportLevelDesc.h"
#include "hss/VorbisDecoder.h"

namespace {

const std::string kRes = std::string(TOVO_PACK_DIR) + "/res/";

// One decoded file: the decoder's rate and channel count and its frames (channels averaged).
struct Clip {
    bool ok = false;
    std::string error;
    unsigned rate = 0;
    int channels = 0;
    std::vector<float> frames;

    double seconds() const { return rate ? static_cast<double>(frames.size()) / rate : 0.0; }
};

Clip decode(const std::string& path) {
    Clip clip;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        clip.error = "missing: " + path;
        return clip;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto opened = hss::VorbisDecoder::open(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!opened) {
        clip.error = path + ": " + opened.error();
        return clip;
    }
    const std::unique_ptr<hss::VorbisDecoder> decoder = std::move(*opened);
    clip.rate = decoder->rate();
    clip.channels = decoder->channels();
    float block[4096];
    while (size_t n = decoder->read(block, std::size(block))) clip.frames.insert(clip.frames.end(), block, block + n);
    clip.ok = true;
    return clip;
}

double rmsDb(const std::vector<float>& x, size_t begin, size_t end) {
    double sum = 0;
    for (size_t i = begin; i < end; ++i) sum += double(x[i]) * x[i];
    return end > begin ? 10.0 * std::log10(sum / double(end - begin) + 1e-20) : -200.0;
}

double rmsDb(const std::vector<float>& x) { return rmsDb(x, 0, x.size()); }

// The first frame louder than -40 dBFS (the size of `x` when none is).
size_t firstSounding(const std::vector<float>& x) {
    const auto it = std::find_if(x.begin(), x.end(), [](float v) { return std::fabs(v) > 0.01f; });
    return static_cast<size_t>(it - x.begin());
}

// The pitch of [begin, begin + window) in Hz by autocorrelation, searched from `low` to `high` Hz; the
// shortest period within 10 % of the best one, so that a strong octave does not win.
double pitchHz(const std::vector<float>& x, size_t begin, size_t window, unsigned rate, double low, double high) {
    const size_t minLag = size_t(rate / high), maxLag = size_t(rate / low);
    std::vector<double> corr(maxLag + 1, 0.0);
    double best = 0;
    for (size_t lag = minLag; lag <= maxLag; ++lag) {
        for (size_t i = begin; i < begin + window && i + lag < x.size(); ++i) corr[lag] += double(x[i]) * x[i + lag];
        best = std::max(best, corr[lag]);
    }
    for (size_t lag = minLag + 1; lag < maxLag; ++lag)
        if (corr[lag] >= 0.9 * best && corr[lag] >= corr[lag - 1] && corr[lag] >= corr[lag + 1])
            return double(rate) / double(lag);
    return 0.0;
}

TEST(PackVoiceLines, EveryNameTheGamePlaysIsAPromptMonoLineInBothLanguages) {
    const std::vector<std::string> names = GameSounds::list().voiceLines;
    ASSERT_EQ(names.size(), 232u);
    for (const char* lang : {"ru", "en"}) {
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(lang) + "/" + name);
            const Clip clip = decode(kRes + "sounds/" + lang + "/" + name + ".ogg");
            ASSERT_TRUE(clip.ok) << clip.error;
            EXPECT_EQ(clip.channels, 1);
            EXPECT_EQ(clip.rate, 22050u);
            EXPECT_GT(clip.seconds(), 0.3);
            EXPECT_LT(clip.seconds(), 8.0);  // an instruction, not a speech
            // A numbered cue line ("p-13-2") is spoken once per loop of an exercise: it must fit in one.
            if (std::count(name.begin(), name.end(), '-') == 2 && name.find("-o-") == std::string::npos) {
                EXPECT_LT(clip.seconds(), 2.0) << "a cue line longer than a loop";
            }
            EXPECT_LT(firstSounding(clip.frames), clip.rate / 5) << "starts late or is silent";
            EXPECT_GT(rmsDb(clip.frames), -26.0) << "too quiet to follow";
        }
    }
}

TEST(PackMusic, EveryThemeIsAStereoLoopOfHalfAMinuteToAMinuteWithoutAClick) {
    const std::vector<std::string> themes = GameSounds::list().themes;
    ASSERT_EQ(themes.size(), 7u);
    ASSERT_EQ(std::count(themes.begin(), themes.end(), "thuesday_theme"), 1);

    for (const std::string& theme : themes) {
        SCOPED_TRACE(theme);
        const Clip clip = decode(kRes + "music/" + theme + ".ogg");
        ASSERT_TRUE(clip.ok) << clip.error;
        EXPECT_EQ(clip.channels, 2);
        EXPECT_EQ(clip.rate, 44100u);
        EXPECT_GE(clip.seconds(), 30.0);
        EXPECT_LE(clip.seconds(), 60.0);

        // No gap: the music sounds on across the seam. No click: the step from the last frame back to the
        // first is no bigger than the music's own steps around the seam.
        const std::vector<float>& x = clip.frames;
        const size_t n = x.size(), edge = clip.rate / 20;
        ASSERT_GT(n, 2 * edge);
        // Quiet: some 10 dB under the tune's own level (the tunes sit a fixed distance under the voice).
        double power = 0;
        for (const float v : x) power += double(v) * v;
        const float threshold = 0.3f * float(std::sqrt(power / double(n)));
        const auto quiet = [threshold](float v) { return std::fabs(v) <= threshold; };
        const size_t quietEnd = size_t(std::find_if_not(x.rbegin(), x.rend(), quiet) - x.rbegin());
        const size_t quietStart = size_t(std::find_if_not(x.begin(), x.end(), quiet) - x.begin());
        EXPECT_LT(quietEnd + quietStart, clip.rate / 10) << "a pause at the seam";
        double meanStep = 0;
        for (size_t i = 1; i < edge; ++i) meanStep += std::fabs(x[i] - x[i - 1]) + std::fabs(x[n - i] - x[n - i - 1]);
        meanStep /= 2.0 * double(edge - 1);
        EXPECT_LE(std::fabs(x[0] - x[n - 1]), 4.0 * meanStep + 1e-4)
            << "seam " << x[n - 1] << " -> " << x[0] << ", mean step " << meanStep;
    }
}

TEST(PackMix, EveryStepLineIsClearlyLouderThanItsDaysTheme) {
    SportLevelDescMap programmes;
    fillSportLevelDescs(programmes);
    for (const auto& [level, programme] : programmes) {
        const Clip music = decode(kRes + "music/" + programme->themeMusic + ".ogg");
        ASSERT_TRUE(music.ok) << music.error;
        const double musicDb = rmsDb(music.frames);
        for (const ActionDesc& step : programme->actions) {
            if (step.voice.empty()) continue;
            for (const char* lang : {"ru", "en"}) {
                SCOPED_TRACE(level + ": " + lang + "/" + step.voice);
                const Clip voice = decode(kRes + "sounds/" + lang + "/" + step.voice + ".ogg");
                ASSERT_TRUE(voice.ok) << voice.error;
                EXPECT_GT(rmsDb(voice.frames), musicDb + 6.0) << "music at " << musicDb << " dBFS";
            }
        }
    }
    deleteSportLevelDescs(programmes);
}

TEST(PackEffects, EveryEffectIsAShortAudibleMonoSound) {
    struct Case {
        const char* name;
        double minSeconds, maxSeconds;
    };
    const Case cases[] = {
        {"other/click", 0.02, 0.3}, {"fx-button", 0.02, 0.4}, {"logo", 1.0, 3.5}, {"startgame", 0.5, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Clip clip = decode(kRes + "sounds/" + c.name + ".ogg");
        ASSERT_TRUE(clip.ok) << clip.error;
        EXPECT_EQ(clip.channels, 1);
        EXPECT_GE(clip.seconds(), c.minSeconds);
        EXPECT_LE(clip.seconds(), c.maxSeconds);
        EXPECT_LT(firstSounding(clip.frames), clip.rate / 50) << "starts late or is silent";
        EXPECT_GT(rmsDb(clip.frames), -30.0);
    }
}

TEST(PackEffects, TheEightFlowersPlayThePentatonicScaleUpwards) {
    // C major pentatonic from C5: C D E G A C D E.
    const double expected[] = {523.25, 587.33, 659.26, 783.99, 880.00, 1046.50, 1174.66, 1318.51};
    ASSERT_EQ(GameSounds::kFlowerCount, 8);
    for (int i = 0; i < GameSounds::kFlowerCount; ++i) {
        const std::string name = GameSounds::flowerName(i + 1);
        SCOPED_TRACE(name);
        const Clip clip = decode(kRes + "sounds/" + name + ".ogg");
        ASSERT_TRUE(clip.ok) << clip.error;
        EXPECT_EQ(clip.channels, 1);
        EXPECT_GE(clip.seconds(), 0.3);
        EXPECT_LE(clip.seconds(), 2.5);
        const size_t onset = firstSounding(clip.frames);
        ASSERT_LT(onset, clip.frames.size());
        const double hz = pitchHz(clip.frames, onset + clip.rate / 50, clip.rate / 10, clip.rate, 400.0, 1500.0);
        EXPECT_NEAR(hz, expected[i], expected[i] * 0.02);
    }
}

}  // namespace
