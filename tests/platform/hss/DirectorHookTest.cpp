// The capture output driven by the director's frames: one frame's worth of audio per virtual frame.
#include "KitFixture.h"

#include "engine/core/Director.h"
#include "hss/DirectorHook.h"

namespace hss::test {
namespace {

TEST_F(KitTest, EachDirectorFrameMixesOneFrameOfAudio) {
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setAnimationInterval(1.0 / 30.0);
    const int listener = attachCaptureToDirector();
    ASSERT_NE(play(load(tone(0.5))), nullptr);
    director->runFrames(3);
    EXPECT_EQ(m_capture->getFrameCount(), 3 * kRate / 30);
    director->runFor(1.0);
    EXPECT_EQ(m_capture->getFrameCount(), 33 * kRate / 30);
    EXPECT_NEAR(static_cast<double>(tones::soundingSpan(samples()).end), at(0.5), 0.005 * kRate);
    director->removeFrameListener(listener);
    director->runFrames(3);
    EXPECT_EQ(m_capture->getFrameCount(), 33 * kRate / 30);
    director->reset();
}

}  // namespace
}  // namespace hss::test
