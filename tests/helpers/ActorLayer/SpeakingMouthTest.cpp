// The mouth that moves with a voice line, on a small face skeleton over envelope files in the pack's
// format, frame by frame on the virtual clock.
#include "ActorFixture.h"
#include "engine/core/Layer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "helpers/ActorLayer/SpeakingMouth.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using actortest::ActorTest;
using eng::skel::SkeletonAnimation;

class SpeakingMouthTest : public ActorTest {
protected:
    // The face on stage, playing `animation` ("front", or "profile" whose head has no smile).
    SkeletonAnimation* face(const char* animation) {
        auto* layer = eng::Layer::create();
        auto* skeleton = SkeletonAnimation::createWithJsonFile("spine/talker.json", "spine/talker.atlas");
        EXPECT_TRUE(skeleton->isLoaded());
        skeleton->setAnimation(0, animation, true);
        layer->addChild(skeleton);
        showOnNewScene(layer);
        frames(1);
        return skeleton;
    }
    // After each of `n` frames: how far the mouth shows open (0 when the open mouth is not shown, else
    // the mouth bone's stretch).
    static std::vector<float> openFrames(SkeletonAnimation* skeleton, int n) {
        std::vector<float> out;
        for (int i = 0; i < n; ++i) {
            frames(1);
            const bool open = skeleton->findSlot("mouth-open")->getAttachment() != nullptr;
            out.push_back(open ? skeleton->findBone("mouth")->getScaleY() : 0.f);
        }
        return out;
    }
    static void expectFrames(const std::vector<float>& got, const std::vector<float>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.01f) << "frame " << i + 1;
    }
};

// Stretch of the open mouth at openness v (0.3 of its height at the least, all of it at 1).
float stretch(float v) {
    return 0.3f + 0.7f * v;
}

TEST_F(SpeakingMouthTest, OpensAsFarAsTheLineIsLoudEachThirtiethAndShutsWhenItEnds) {
    SkeletonAnimation* skeleton = face("front");
    SpeakingMouth::speak(skeleton, "en/hello");  // 0 .8 .8 .4 .05 0 .6 .6 .6 .6
    expectFrames(openFrames(skeleton, 12), {stretch(.8f), stretch(.8f), stretch(.4f), 0, 0, stretch(.6f),
                                            stretch(.6f), stretch(.6f), stretch(.6f), 0, 0, 0});
    EXPECT_FLOAT_EQ(skeleton->findBone("mouth")->getScaleY(), 1.f) << "the smile back at its size";
    EXPECT_NE(skeleton->findSlot("mouth")->getAttachment(), nullptr);
}

TEST_F(SpeakingMouthTest, OverlappingLinesOpenItAsFarAsTheWidestAndAProfileKeepsItShut) {
    SkeletonAnimation* skeleton = face("front");
    SpeakingMouth::speak(skeleton, "en/hello");
    SpeakingMouth::speak(skeleton, "en/long");  // 0.3 for 20 frames
    const auto got = openFrames(skeleton, 21);
    EXPECT_NEAR(got[3], stretch(.3f), 0.01f) << "the long line under the quiet frame of the short one";
    EXPECT_NEAR(got[5], stretch(.6f), 0.01f);
    EXPECT_NEAR(got[15], stretch(.3f), 0.01f) << "the long line goes on alone";
    EXPECT_EQ(got[20], 0.f);

    SkeletonAnimation* profile = face("profile");
    SpeakingMouth::speak(profile, "en/hello");
    expectFrames(openFrames(profile, 3), {0, 0, 0});
}

TEST_F(SpeakingMouthTest, AFrozenCharacterHoldsItsMouthAndIsInStepWithTheLineWhenItMovesOn) {
    SkeletonAnimation* skeleton = face("front");
    SpeakingMouth::speak(skeleton, "en/hello");  // 0 .8 .8 .4 .05 0 .6 .6 .6 .6
    expectFrames(openFrames(skeleton, 1), {stretch(.8f)});
    skeleton->setTimeScale(0.f);
    expectFrames(openFrames(skeleton, 6),
                 {stretch(.8f), stretch(.8f), stretch(.8f), stretch(.8f), stretch(.8f), stretch(.8f)});
    skeleton->setTimeScale(1.f);
    expectFrames(openFrames(skeleton, 3), {stretch(.6f), stretch(.6f), 0});
}

TEST_F(SpeakingMouthTest, AMissingOrBrokenEnvelopeLogsOneLineAndLeavesTheMouthShut) {
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"en/none", "missing"},
        {"en/wrong-header", "does not start with 'mouth 1 30'"},
        {"en/too-wide", "value 2 '1.70'"},
        {"en/not-a-number", "value 2 'nan'"},
        {"en/silent", "has no values"},
    };
    SkeletonAnimation* skeleton = face("front");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        m_log.clear();
        SpeakingMouth::speak(skeleton, c.line);
        EXPECT_EQ(m_log.count("SpeakingMouth: 'res/sounds/" + std::string(c.line) + ".mouth'"), 1u);
        EXPECT_EQ(m_log.count(c.why), 1u);
        expectFrames(openFrames(skeleton, 2), {0, 0});
    }
    EXPECT_EQ(SpeakingMouth::of(skeleton), nullptr) << "no mouth to move";
    // A skeleton without the mouth slots is left alone, and logs nothing.
    m_log.clear();
    auto* duo = SkeletonAnimation::createWithJsonFile("spine/duo.json", "spine/duo.atlas");
    ASSERT_TRUE(duo->isLoaded());
    SpeakingMouth::speak(duo, "en/hello");
    SpeakingMouth::speak(nullptr, "en/hello");
    EXPECT_EQ(SpeakingMouth::of(duo), nullptr);
    EXPECT_TRUE(m_log.lines().empty());
}

}  // namespace
