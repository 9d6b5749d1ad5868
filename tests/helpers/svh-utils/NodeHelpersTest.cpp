// NodeUtils and UtilsGeneric's node effects and small maths, on a running scene in virtual time.
#include "helpers/svh-utils/NodeUtils.h"
#include "helpers/svh-utils/UtilsGeneric.h"

#include "engine/base/Log.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tests/platform/engine/skeleton/SceneFixture.h"

namespace {

using namespace eng;
using skeltest::TouchAt;

// Runs node effects and geometry helpers and compares scale, rotation, opacity and parent with
// values worked out by hand. The fixture puts nodes into a running scene, an effect is started on
// them, and frames(n) then moves virtual time on by n / 30 of a second, so 15 frames are half a
// second. Checks are placed shortly before and after the moment an effect should end. The
// NodeMaths tests need no scene; one of them seeds the shared random generator and depends on the
// exact number of draws made from it.
class NodeHelpers : public skeltest::SceneTest {
protected:
    // The scene holds the node. A test that looks at a node after an effect has removed it needs a
    // RefPtr of its own.
    Node* addNode(Vec2 at = {100, 100}) {
        Node* n = Node::create();
        n->setPosition(at);
        m_scene->addChild(n);
        return n;
    }
    // The test page: 64 x 64, opaque only in its regions (blue block at the top left).
    Sprite* addPicture() {
        Sprite* s = Sprite::create("spine/hero.png");
        m_scene->addChild(s);
        return s;
    }
};

// Between the axes the angle runs from 0 to 2 pi, but straight left gives -pi and straight down
// gives -pi / 2. The result also jumps near the positive x axis: (2, 0) gives 0 while (1, -1e-6)
// gives nearly 2 pi. Code that compares such angles has to allow for both.
TEST(NodeMaths, AngleFromDirection) {
    const float pi = kPi;
    const struct {
        Vec2 v;
        float angle;
    } cases[] = {
        {{1, 1}, pi / 4},      {{-1, 1}, 3 * pi / 4}, {{-1, -1}, 5 * pi / 4},
        {{1, -1}, 7 * pi / 4}, {{-1, 0}, -pi},        {{0, -1}, -pi / 2},
        {{0, 0}, 0},           {{2, 0}, 0},           {{0, 3}, pi / 2},
        {{1, -1e-6f}, 2 * pi}, {{-3, 1e-3f}, pi},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(UtilsGeneric::angleFromDir(c.v), c.angle, 1e-3f) << c.v.x << "," << c.v.y;
    EXPECT_STREQ(UtilsGeneric::getPlatformName(), "android");
}

TEST(NodeMaths, ClosestPointWithinTheLimit) {
    const std::vector<Vec2> path = {{10, 0}, {0, 5}, {-5, 0}, {3, 4}};
    const struct {
        Vec2 p;
        float max;
        int index;
    } cases[] = {
        {{0, 0}, 100, 1},                     // (0, 5), (-5, 0) and (3, 4) tie at 5: the first wins
        {{9, 0}, 100, 0},   {{0, 0}, 5, -1},  // the limit is strict
        {{0, 0}, 5.01f, 1}, {{50, 50}, 3, -1},
    };
    for (const auto& c : cases) {
        // Starts at a value that no case expects, so a call that leaves the index unwritten fails,
        // also where the answer should be -1.
        int index = 99;
        const Vec2 got = NodeUtils::getClosestPoint(c.p, path, c.max, &index);
        EXPECT_EQ(index, c.index) << c.p.x << "," << c.p.y << " max " << c.max;
        // With no point inside the limit the answer is the asked point itself, so only the index
        // of -1 tells a miss from a real match.
        EXPECT_EQ(got, c.index < 0 ? c.p : path[static_cast<size_t>(c.index)]);
    }
    // An empty path gives the asked point back, and the index pointer may be null.
    EXPECT_EQ(NodeUtils::getClosestPoint({1, 1}, {}, 10, nullptr), Vec2(1, 1));
}

TEST(NodeMaths, SpreadOutRandomNumbers) {
    // Replays the shared generator to count the draws.
    auto draws = [](unsigned seed, int n) {
        setRandomSeed(seed);
        std::vector<float> v;
        for (int i = 0; i < n; ++i) v.push_back(rand_0_1());
        return v;
    };
    // One draw more than the helper makes at most: seq[51] is its 52nd and last try, and seq[52]
    // is what the generator must give next.
    const std::vector<float> seq = draws(7, 53);
    std::map<unsigned int, float> used;
    setRandomSeed(7);
    // The used map is still empty, so the first draw is accepted. The bounds come in reverse order
    // and the result still counts up from the smaller one.
    EXPECT_FLOAT_EQ(UtilsGeneric::unique_rand_float(20.f, 10.f, used),
                    10.f + seq[0] * 10.f);  // a > b is fine

    // Values every 1/24 of the range leave no room: the 52nd draw is answered, and no more are made.
    for (unsigned i = 0; i <= 24; ++i) used[i] = 10.f + static_cast<float>(i) * 10.f / 24.f;
    setRandomSeed(7);
    EXPECT_FLOAT_EQ(UtilsGeneric::unique_rand_float(10.f, 20.f, used), 10.f + seq[51] * 10.f);
    // Shows that exactly 52 numbers were taken, neither more nor fewer.
    EXPECT_FLOAT_EQ(rand_0_1(), seq[52]);
    // The helper does not add its answer to the map; recording it is left to the caller.
    EXPECT_EQ(used.size(), 25u);

    // With one value in the way, draws closer than a twelfth of the range are skipped.
    used = {{0, 15.f}};
    // The seed makes the run repeatable. Without the spacing rule about a sixth of the 50 results
    // would fall between 14.17 and 15.83.
    setRandomSeed(11);
    for (int i = 0; i < 50; ++i) {
        const float r = UtilsGeneric::unique_rand_float(10.f, 20.f, used);
        EXPECT_GE(std::fabs(r - 15.f), 10.f / 12.f);
        EXPECT_GE(r, 10.f);
        EXPECT_LT(r, 20.f);
    }
}

TEST_F(NodeHelpers, RelativePlacementAndTouchDeltas) {
    Node* parent = addNode({0, 0});
    parent->setContentSize({200, 100});
    Node* child = Node::create();
    parent->addChild(child);
    // The numbers are percentages of the parent's content size: 50% of 200 is 100 and 25% of 100
    // is 25.
    NodeUtils::setPosRelative(child, 50, 25);
    EXPECT_EQ(child->getPosition(), Vec2(100, 25));

    // Nothing else holds this node, as it has no parent, so the RefPtr keeps it alive. Without a
    // parent there is no size to measure against: the call logs one assertion and leaves the
    // position alone.
    RefPtr<Node> orphan(Node::create());
    orphan->setPosition(7, 7);
    LogCapture log;
    NodeUtils::setPosRelative(orphan.get(), 50, 50);
    EXPECT_EQ(log.assertionCount(), 1u);
    EXPECT_EQ(orphan->getPosition(), Vec2(7, 7));

    Node* scaled = addNode({100, 100});
    scaled->setScale(2);
    Touch touch;
    touch.setTouchInfo(1, {110, 110});
    touch.moveTo({130, 120});
    // The finger moved by (20, 10) on the screen, which is (10, 5) inside a node at scale 2.
    EXPECT_EQ(NodeUtils::getLocalTouchDelta(scaled, &touch), Vec2(10, 5));
}

TEST_F(NodeHelpers, BounceAndWiggleEffects) {
    Node* n = addNode();
    n->setScale(2);
    n->setVisible(false);
    // One second per bounce and three bounces, so the effect lasts 3 seconds or 90 frames. It also
    // shows a hidden node.
    UtilsGeneric::runBounceEffect(1.f, 3, n, false);
    EXPECT_TRUE(n->isVisible());
    frames(15);
    // Half-way through the first bounce the scale peaks at 1.2 times the node's own: 2 * 1.2 =
    // 2.4.
    EXPECT_NEAR(n->getScale(), 2.4f, 1e-3f);
    frames(75);  // 3 s in all
    EXPECT_NEAR(n->getScale(), 2.f, 1e-4f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

    Node* gone = addNode();
    UtilsGeneric::runBounceEffect(1.f, 3, gone, true);
    // Removal at the end drops the scene's hold on the node, and getParent() is still called on it
    // after that.
    RefPtr<Node> keep(gone);
    // 88 frames are just short of the 3 seconds and the next 3 frames go past them, so the removal
    // is tied to the end of the last bounce.
    frames(88);
    EXPECT_EQ(gone->getParent(), m_scene);
    frames(3);
    EXPECT_EQ(gone->getParent(), nullptr);

    Node* w = addNode();
    w->setRotation(10);
    // Each wiggle takes 1.2 seconds or 36 frames and swings 30 degrees to both sides of the
    // starting angle: 10 - 30 = -20 after a quarter, 10 + 30 = 40 after three quarters. Two
    // wiggles end after 9 + 18 + 45 = 72 frames.
    UtilsGeneric::runTurnSomeEffect(1.2f, 2, w, false);
    frames(9);  // a quarter of a wiggle
    EXPECT_NEAR(w->getRotation(), -20.f, 1e-3f);
    frames(18);
    EXPECT_NEAR(w->getRotation(), 40.f, 1e-3f);
    frames(45);
    EXPECT_NEAR(w->getRotation(), 10.f, 1e-3f);
    EXPECT_EQ(w->getNumberOfRunningActions(), 0u);
}

TEST_F(NodeHelpers, ElasticAppearAndDisappear) {
    Node* in = addNode();
    in->setVisible(false);
    // The first number is the length and the second the wait before it. Scale 0 is set at once, so
    // the node is visible but has no size while it waits.
    UtilsGeneric::runElasticInEffect(0.5f, 0.5f, in, false);
    EXPECT_TRUE(in->isVisible());
    EXPECT_FLOAT_EQ(in->getScale(), 0.f);
    frames(14);
    EXPECT_FLOAT_EQ(in->getScale(), 0.f);  // still waiting
    // 30 frames in all cover the half second of waiting and the half second of growing.
    frames(16);
    EXPECT_NEAR(in->getScale(), 1.f, 1e-4f);

    Node* out = addNode();
    out->setScale(3);
    // Without removal the node stays in the scene, still visible, at scale 0.
    UtilsGeneric::runElasticOutEffect(0.5f, 0.f, out, false);
    frames(16);
    EXPECT_NEAR(out->getScale(), 0.f, 1e-4f);
    EXPECT_TRUE(out->isVisible());
    EXPECT_EQ(out->getParent(), m_scene);

    Node* removed = addNode();
    RefPtr<Node> keep(removed);
    UtilsGeneric::runElasticOutEffect(0.5f, 0.1f, removed, true);
    // 19 frames are 0.63 seconds, just past the wait of 0.1 and the effect of 0.5.
    frames(19);
    EXPECT_EQ(removed->getParent(), nullptr);

    LogCapture log;
    // A null node is reported with one assertion, and the call returns without starting anything.
    UtilsGeneric::runBounceEffect(1.f, 1, nullptr, true);
    EXPECT_EQ(log.assertionCount(), 1u);
}

TEST_F(NodeHelpers, ShowHideAndShake) {
    Node* popup = addNode();
    popup->setScale(2);
    popup->setVisible(false);
    int thenRuns = 0;
    // The scale at the time of the call, here 2, is the one the node grows back to, so it has to
    // be set before showing.
    NodeUtils::showWithScale(popup, CallFunc::create([&] { ++thenRuns; }));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_FLOAT_EQ(popup->getScale(), 0.f);
    EXPECT_EQ(popup->getOpacity(), 0);
    frames(8);  // swelling past the final size
    EXPECT_GT(popup->getScale(), 2.f);
    // The follow-up waits for the end of the whole effect and not for the moment the node first
    // reaches its size.
    EXPECT_EQ(thenRuns, 0);
    frames(2);
    EXPECT_NEAR(popup->getScale(), 2.f, 1e-4f);
    EXPECT_EQ(popup->getOpacity(), 255);
    EXPECT_EQ(thenRuns, 1);

    // Hidden without removal: invisible, transparent, back at its scale for the next show.
    NodeUtils::hideWithScale(popup, CallFunc::create([&] { ++thenRuns; }), 0.3f, false);
    frames(10);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_NEAR(popup->getScale(), 2.f, 1e-4f);
    EXPECT_EQ(popup->getOpacity(), 0);
    // The same counter is used for showing and hiding, so 2 means one run for each.
    EXPECT_EQ(thenRuns, 2);

    // With removal, the follow-up runs before the node goes.
    Node* gone = addNode();
    RefPtr<Node> keep(gone);
    bool hadParent = false;
    NodeUtils::hideWithScale(gone, CallFunc::create([&] { hadParent = gone->getParent() != nullptr; }), 0.3f,
                             true);
    frames(10);
    EXPECT_TRUE(hadParent);
    EXPECT_EQ(gone->getParent(), nullptr);

    Node* shaken = addNode();
    shaken->setScale(0.5f);
    // Only builds the action. The caller has to run it, on the node it was made for, since its
    // sizes are relative to that node's scale.
    Action* shake = NodeUtils::createShake(shaken);
    ASSERT_NE(shake, nullptr);
    EXPECT_EQ(shaken->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(static_cast<FiniteTimeAction*>(shake)->getDuration(), 1.2f, 1e-5f);
    shaken->runAction(shake);
    frames(9);
    // 9 frames are a quarter of the 1.2 seconds; the scale is then a tenth above its start, 0.5 *
    // 1.1 = 0.55. After all 36 frames it is back.
    EXPECT_NEAR(shaken->getScale(), 0.55f, 1e-3f);
    frames(27);
    EXPECT_NEAR(shaken->getScale(), 0.5f, 1e-4f);
}

TEST_F(NodeHelpers, TransferKeepsTheScreenPlace) {
    Node* a = addNode({100, 100});
    a->setScale(2);
    Node* b = addNode({50, 0});
    b->setScale(0.5f);
    b->setRotation(90);
    Node* child = Node::create();
    child->setPosition(10, 10);
    a->addChild(child);
    // An endless action, so a count of 0 after the transfer can only mean that the transfer
    // stopped it. Actions that should go on must be started again by the caller.
    child->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    // The child stands at 100 + 2 * 10 = 120 on both axes. The new parent has another place, scale
    // and rotation, so its local position has to change for this point to stay.
    const Vec2 before = a->convertToWorldSpace(child->getPosition());
    UtilsGeneric::transferNode(b, child);
    EXPECT_EQ(child->getParent(), b);
    const Vec2 after = b->convertToWorldSpace(child->getPosition());
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.y, before.y, 1e-3f);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    const Vec2 at = child->getPosition();
    // A transfer to the present parent must not recompute the position, so it is compared exactly.
    UtilsGeneric::transferNode(b, child);  // already there
    EXPECT_EQ(child->getPosition(), at);
}

TEST_F(NodeHelpers, PictureTouchTests) {
    Sprite* picture = addPicture();
    ASSERT_NE(picture->getTexture(), nullptr);
    picture->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    picture->setPosition(100, 100);
    // The texture-sized rectangle centred on the anchor.
    const struct {
        Vec2 touch;
        bool inside;
    } centred[] = {{{131, 100}, true}, {{133, 100}, false}, {{100, 68}, true}, {{100, 67}, false}};
    // The picture is 64 wide and centred on (100, 100), so it covers 68 to 132. A touch exactly on
    // the lower edge at 68 is inside.
    for (const auto& c : centred) {
        TouchAt touch(c.touch);
        EXPECT_EQ(UtilsGeneric::containsTouchLocation(picture, touch.get()), c.inside)
            << c.touch.x << "," << c.touch.y;
    }
    EXPECT_FALSE(UtilsGeneric::containsTouchLocation(nullptr, nullptr));

    // At scale 2 the pixel test looks under the touch: (36, 60) is on the opaque arm strip along the top,
    // while half that offset would land on a transparent pixel.
    picture->setScale(2);
    frames(1);
    EXPECT_TRUE(NodeUtils::spriteTouchTest(picture, Vec2(36, 60), true));
    EXPECT_TRUE(NodeUtils::spriteTouchTest(picture, Vec2(8, 48), true));
    EXPECT_FALSE(NodeUtils::spriteTouchTest(picture, Vec2(50, 48), true));  // transparent
    EXPECT_TRUE(NodeUtils::spriteTouchTest(picture, Vec2(50, 48), false));  // rectangle only
    // Points are in the picture's unscaled coordinates, 0 to 64, so x = 70 is outside even though
    // the picture is drawn 128 wide.
    EXPECT_FALSE(NodeUtils::spriteTouchTest(picture, Vec2(70, 10), false));
    EXPECT_FALSE(NodeUtils::spriteTouchTest(nullptr, Vec2(1, 1), false));
    // The touch form converts into the picture's coordinates first.
    TouchAt onBlue(picture->convertToWorldSpace({8, 48}));
    // The touch lies at (52, 132) on the screen: 100 + 2 * (8 - 32) and 100 + 2 * (48 - 32). Taken
    // unconverted, it would lie outside the picture.
    EXPECT_TRUE(NodeUtils::spriteTouchTest(picture, onBlue.get(), true));
}

}  // namespace
