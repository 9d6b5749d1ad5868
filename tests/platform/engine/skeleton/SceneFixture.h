// Skeleton nodes on a running scene: a headless GL view (Mesa), the director on the virtual 30-fps clock,
// the fixtures folder on the search paths, and frames drawn and read back.
#pragma once

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"
#include "engine/render/Image.h"
#include "engine/render/window/SDLGLView.h"
#include "engine/skeleton/SkeletonAnimation.h"

#include <gtest/gtest.h>

#include <string>

namespace skeltest {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh running scene (one frame run).
    eng::Scene* runScene();
    // The test character from fixtures/spine at scale 1, added to the running scene at (320, 300).
    eng::skel::SkeletonAnimation* addHero();
    static void frames(uint64_t n) { eng::Director::getInstance()->runFrames(n); }

    // Draws the running scene and reads it back; `at` answers the pixel at a design point.
    eng::Image drawFrame();
    static eng::Color4B at(const eng::Image& frame, int x, int y);

    eng::Scene* m_scene = nullptr;
};

// A touch resting at one point, as the dispatcher would report it.
class TouchAt {
public:
    explicit TouchAt(eng::Vec2 p) { m_touch.setTouchInfo(1, p); }
    eng::Touch* get() { return &m_touch; }

private:
    eng::Touch m_touch;
};

}  // namespace skeltest
