// The skeleton node on a running scene in virtual time: loading by file, bad files, animation with its
// listeners, freezing, drawing through GL, and hit areas.
#include "engine/skeleton/SkeletonAnimation.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/services/FileUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneFixture.h"
#include "SkeletonFixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace eng;
using skel::SkeletonAnimation;
using skeltest::TouchAt;

// Runs a skeleton node in a live scene and checks what it shows to the outside: bone positions,
// log lines, listener calls and drawn pixels. The tests load a node with createWithJsonFile or
// addHero, put animations on track 0 where they need them, and step the director with frames(n).
// They then read back the pose, the recorded strings or the image from drawFrame. Expected times
// are frame counts at 30 frames a second, so changing a step count shifts the numbers after it.
class SkeletonNode : public skeltest::SceneTest {};

// Alpha is not compared, so a wanted {128, 0, 0, 255} says nothing about the pixel's own alpha.
// The tolerance is per channel and inclusive: with 3, a red of 125 to 131 matches 128.
bool near(Color4B c, Color4B want, int tolerance = 3) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}

TEST_F(SkeletonNode, LoadsAtTheGivenScale) {
    SkeletonAnimation* hero = SkeletonAnimation::createWithJsonFile("spine/hero.json", "spine/hero.atlas", 0.5f);
    ASSERT_TRUE(hero->isLoaded());
    EXPECT_EQ(hero->getParent(), nullptr);
    // The load scale reaches the bones but not the texture: body stands 50 up at scale 0.5, while
    // the page keeps its full 64 pixels.
    EXPECT_FLOAT_EQ(hero->findBone("body")->getY(), 50.f);
    ASSERT_NE(hero->getPageTexture(0), nullptr);
    EXPECT_EQ(hero->getPageTexture(0)->getPixelsWide(), 64);
    EXPECT_EQ(hero->getPageTexture(1), nullptr);
}

TEST_F(SkeletonNode, BadFilesGiveOneLineAndAnEmptyNode) {
    tovo::test::TempDir dir;
    const std::string atlas = skeltest::readFixture("spine/hero.atlas");
    dir.write(
        "spine/broken.json",
        R"({"format": "tovo-skeleton", "version": 1, "bones": [{"name": "root"}, {"name": "x", "parent": "y"}]})");
    dir.write("spine/broken.atlas", atlas);
    dir.write("spine/noatlas.json", skeltest::readFixture("spine/hero.json"));
    dir.write("spine/badatlas.json", skeltest::readFixture("spine/hero.json"));
    // The region starts at x 60 and is 16 wide, so it ends at 76 on a page 64 wide.
    dir.write("spine/badatlas.atlas", "page hero.png 64 64\nregion body 60 0 16 32\n");
    FileUtils::getInstance()->addSearchPath(dir.path().string());
    struct Case {
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {"missing", "'spine/missing.atlas' not found"},
        {"noatlas", "'spine/noatlas.atlas' not found"},
        {"broken", "'spine/broken.json' refused: bones[1].parent: unknown bone 'y'"},
        {"badatlas", "'spine/badatlas.atlas' refused: line 2: region 'body' lies outside its page"},
    };
    for (const Case& c : cases) {
        // A fresh capture per case keeps the count to this load. The missing case lacks both files
        // and still logs one line, naming the atlas.
        LogCapture log;
        const std::string name = std::string("spine/") + c.name;
        SkeletonAnimation* node = SkeletonAnimation::createWithJsonFile(name + ".json", name + ".atlas", 1.f);
        EXPECT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_EQ(log.count(c.line), 1u)
            << c.name << ": " << (log.lines().empty() ? "" : log.lines()[0].message);
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->isLoaded());
        // An empty node behaves as a skeleton without slots or animations.
        m_scene->addChild(node);
        EXPECT_EQ(node->setAnimation(0, "idle", true), nullptr);
        EXPECT_EQ(node->findBone("body"), nullptr);
        frames(2);
        drawFrame();
    }
}

TEST_F(SkeletonNode, AnimatesAndReportsUnderTheVirtualClock) {
    SkeletonAnimation* hero = addHero();
    std::vector<std::string> heard;
    // Stamps use the director's frame count, which goes on while the node is frozen; that is why
    // the later event is expected at 45 + 90 + 15 = 150.
    auto stamp = [] { return std::to_string(Director::getInstance()->getTotalFrames()) + " "; };
    hero->setEventListener([&](int track, const skel::SkeletonEvent& e) {
        heard.push_back(stamp() + "event " + std::to_string(track) + " " + e.getAnimationName() + " " +
                        e.getName() + " " + std::to_string(e.getIntValue()) + " " + e.getStringValue());
    });
    hero->setCompleteListener([&](int track, const std::string& anim, int loops) {
        heard.push_back(stamp() + "complete " + std::to_string(track) + " " + anim + " " +
                        std::to_string(loops));
    });
    hero->setEndListener([&](int track, const std::string& anim) {
        heard.push_back(stamp() + "end " + std::to_string(track) + " " + anim);
    });
    const uint64_t start = Director::getInstance()->getTotalFrames();
    skel::TrackEntry* jump = hero->setAnimation(0, "jump", false);
    ASSERT_TRUE(jump);
    int jumpDone = 0;
    hero->setTrackCompleteListener(jump, [&](int, int) { ++jumpDone; });
    // Queued behind jump with no delay: jump ends at frame 30, and idle reaches its half-second
    // mark at frame 45, where the body's rotation is 30.
    hero->addAnimation(0, "idle", true, 0.f);
    frames(45);  // jump (1 s), then half of idle
    const auto f = [&](int n) { return std::to_string(start + n) + " "; };
    EXPECT_EQ(heard, (std::vector<std::string>{f(30) + "complete 0 jump 1", f(30) + "end 0 jump",
                                               f(45) + "event 0 idle p-1 1 voice"}));
    EXPECT_EQ(jumpDone, 1);
    EXPECT_NEAR(hero->findBone("body")->getRotation(), 30.f, 0.1f);

    // Frozen: neither pose nor events move, however long.
    heard.clear();
    hero->setTimeScale(0.f);
    frames(90);
    EXPECT_TRUE(heard.empty());
    EXPECT_NEAR(hero->findBone("body")->getRotation(), 30.f, 0.1f);
    hero->setTimeScale(1.f);
    frames(15);
    ASSERT_EQ(heard.size(), 2u);
    // Half of idle was left at the freeze, so 15 more frames bring its end. The trailing space
    // stands before the event's empty string value.
    EXPECT_EQ(heard[0], f(150) + "event 0 idle loop-end 3 ");

    // Taken off the stage with clean-up and put back elsewhere: it goes on animating.
    RefPtr<SkeletonAnimation> keep(hero);
    // Removal drops the scene's reference, so without keep the node could be destroyed before
    // holder takes it.
    m_scene->removeChild(hero, true);
    Node* holder = Node::create();
    m_scene->addChild(holder);
    holder->addChild(hero);
    const float before = hero->findBone("body")->getRotation();
    frames(5);
    EXPECT_NE(hero->findBone("body")->getRotation(), before);
}

TEST_F(SkeletonNode, AListenerMayRemoveTheNode) {
    SkeletonAnimation* hero = addHero();
    skel::TrackEntry* e = hero->setAnimation(0, "jump", false);
    // The jump completes on frame 30, so the node is removed from within its own update. After
    // that hero may be gone, and the test looks only at the scene; the last two frames show that
    // stepping goes on without it.
    hero->setTrackCompleteListener(e, [hero](int, int) { hero->removeFromParent(); });
    frames(31);
    EXPECT_TRUE(m_scene->getChildren().empty());
    frames(2);
}

TEST_F(SkeletonNode, DrawsRegionsInSlotOrderThroughGL) {
    SkeletonAnimation* hero = addHero();
    frames(1);
    const Image frame = drawFrame();
    // Body: blue, 100 x 200 centred 100 above the node.
    EXPECT_TRUE(near(at(frame, 300, 350), {0, 0, 255, 255})) << int(at(frame, 300, 350).b);
    EXPECT_TRUE(near(at(frame, 360, 480), {0, 0, 255, 255}));
    EXPECT_TRUE(near(at(frame, 265, 350), {0, 0, 0, 255}));
    // Arm: stored turned in the atlas, shown upside down (red half at the bottom) by its two quarter
    // turns, at its slot's half alpha over black.
    EXPECT_TRUE(near(at(frame, 372, 405), {128, 0, 0, 255}, 4));
    EXPECT_TRUE(near(at(frame, 372, 435), {128, 0, 128, 255}, 4));
    // Over the body the arm is drawn last: half red over (filtered) blue.
    const Color4B over = at(frame, 367, 405);
    // Half of 255 red gives about 128. The blue beneath is halved too, and its wide range of 61 to
    // 139 leaves room for texture filtering.
    EXPECT_NEAR(over.r, 128, 4);
    EXPECT_GT(over.b, 60);
    EXPECT_LT(over.b, 140);

    // The node's opacity fades every region.
    hero->setOpacity(0);
    const Image hidden = drawFrame();
    EXPECT_TRUE(near(at(hidden, 300, 350), {0, 0, 0, 255}));
}

}  // namespace
