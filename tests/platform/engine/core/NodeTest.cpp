// Node tree, lookups, drawing order, transforms, opacity and removal with and without clean-up.
#include "tests/platform/engine/core/CoreFixture.h"

#include "engine/base/Log.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"

#include <functional>

using namespace eng;
using tovo::test::CoreTest;
using tovo::test::NamedNode;

namespace {

// Visits the tree from root with an identity transform and returns the names in the order the
// recorder collected them. The recorder is local, so a call never sees names from an earlier one.
std::vector<std::string> drawOrder(Node* root) {
    tovo::test::DrawRecorder renderer;
    root->visit(renderer, AffineTransform::identity(), 0);
    return renderer.drawn;
}

// Compares the axes separately within 0.001, because rotation and skew go through float sines and
// cosines. The label is printed on failure and tells which table row or which direction broke.
void expectNear(Vec2 actual, Vec2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

}  // namespace

// The expected list follows from the z values: b at -1 comes before the parent itself, then c at
// 0, then a and d, which share 1 and keep the order in which they were added.
TEST_F(CoreTest, ChildrenDrawByLocalZThenArrivalWithNegativeZBeforeTheParent) {
    auto* root = NamedNode::create("root");
    root->addChild(NamedNode::create("a"), 1);
    root->addChild(NamedNode::create("b"), -1);
    root->addChild(NamedNode::create("c"), 0);
    root->addChild(NamedNode::create("d"), 1);
    // The hidden node gets a child of its own to show that invisibility cuts off the whole
    // subtree: neither name may turn up in the list, although the child itself was never hidden.
    auto* hidden = NamedNode::create("hidden");
    hidden->addChild(NamedNode::create("under-hidden"));
    hidden->setVisible(false);
    root->addChild(hidden, 0);
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"b", "root", "c", "a", "d"}));

    // Setting the order a child already has keeps its place among its equals.
    root->getChildByName("a")->setLocalZOrder(1);
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"b", "root", "c", "a", "d"}));

    // Reordering puts the child last among its new equals.
    root->getChildByName("a")->setLocalZOrder(-1);
    // With -1, a now shares its order with b and comes after it, and both are drawn before root.
    // The order of c and d is untouched.
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"b", "a", "root", "c", "d"}));
}

// Two nodes carry the name "target" at different depths, so the lookup among direct children and
// the recursive search must give different answers on the same tree.
TEST_F(CoreTest, LookupsByNameTagAndPath) {
    // root
    //  |- first            |- second ("target", tag 7)
    //     |- inner            |
    //        |- "target"
    auto* root = Node::create();
    auto* first = Node::create();
    first->setName("first");
    auto* inner = Node::create();
    auto* deep = Node::create();
    deep->setName("target");
    inner->addChild(deep);
    first->addChild(inner);
    root->addChild(first);
    auto* second = Node::create();
    root->addChild(second, 0, "target");
    second->setTag(7);

    EXPECT_EQ(root->getChildByName("target"), second);  // direct children only
    EXPECT_EQ(first->getChildByName("target"), nullptr);
    // The walk goes root, first, inner, deep. It reaches deep before second, although second is
    // nearer to the root, because first was added earlier and its subtree is finished before the
    // next sibling.
    EXPECT_EQ(root->findDescendantByName("target"), deep);  // depth-first, pre-order
    EXPECT_EQ(root->findDescendantByName("missing"), nullptr);
    EXPECT_EQ(root->getChildByTag(7), second);
    EXPECT_EQ(root->getChildByTag(8), nullptr);

    auto* scene = Node::create();
    auto* front = Node::create();
    scene->addChild(front, 0, "scene-front");
    // The names probe the two-digit pattern below: "grass-1" has a digit too few and "grass-123"
    // one too many. Both must be left out, so a pattern has to match the whole name and not just a
    // part of it.
    for (const char* name : {"grass-01", "grass-1", "grass-123", "grass-42", "tree-01"})
        front->addChild(Node::create(), 0, name);
    auto* back = Node::create();
    scene->addChild(back, 0, "scene-back");
    back->addChild(Node::create(), 0, "grass-07");

    std::vector<std::string> found;
    // The slash separates levels: the first part picks among the children of scene, the second
    // among the children of what matched. "grass-07" would fit the second part but sits under
    // scene-back, so it is not reported.
    scene->enumerateChildren("scene-front/grass-[[:digit:]][[:digit:]]", [&](Node* n) {
        found.push_back(n->getName());
        return false;
    });
    EXPECT_EQ(found, (std::vector<std::string>{"grass-01", "grass-42"}));

    found.clear();
    // Both front and back match the first part here. Returning true must end the whole
    // enumeration, not just the current parent, or "grass-07" from the back would follow as a
    // second entry.
    scene->enumerateChildren("scene-.*/grass-.*", [&](Node* n) {
        found.push_back(n->getName());
        return true;  // stop at the first
    });
    EXPECT_EQ(found, (std::vector<std::string>{"grass-01"}));

    LogCapture log;
    // The bracket is never closed, so the pattern cannot be compiled. The call must report this
    // with one log line and return normally instead of letting an exception out.
    scene->enumerateChildren("scene-front/grass-[", [](Node*) { return false; });
    EXPECT_EQ(log.count("invalid pattern"), 1u);
}

// A refused call logs one assertion and carries on, so the four bad calls can run in a row. The
// checks afterwards show that the tree is as it was after the first addChild.
TEST_F(CoreTest, AddChildRefusesNullSecondParentsAndCycles) {
    auto* parent = Node::create();
    auto* child = Node::create();
    parent->addChild(child);
    auto* other = Node::create();

    LogCapture log;
    parent->addChild(nullptr);
    other->addChild(child);   // already has a parent
    // Accepting this would make parent and child each other's descendants, and a recursive walk
    // down the tree would never end.
    child->addChild(parent);  // parent is an ancestor
    child->addChild(child);
    EXPECT_EQ(log.assertionCount(), 4u);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(child->getChildrenCount(), 0u);
}

// One row of the table: setUp configures a fresh node, and local and world are the same point seen
// from inside the node and from outside. The pair is checked in both directions, so a row needs a
// transform that can be inverted; a scale of zero would not do.
struct TransformCase {
    const char* name;
    std::function<void(Node&)> setUp;
    Vec2 local;
    Vec2 world;
};

TEST_F(CoreTest, NodeToWorldTransformsAndPointConversions) {
    const TransformCase cases[] = {
        {"position", [](Node& n) { n.setPosition(10, 20); }, {1, 2}, {11, 22}},
        {"anchor",
         [](Node& n) {
             // The anchor point is a fraction of the content size, here (50, 25) in local units.
             // That point is placed at (200, 100), so the local origin lands at (200 - 50, 100 -
             // 25) = (150, 75).
             n.setContentSize({100, 50});
             n.setAnchorPoint({0.5f, 0.5f});
             n.setPosition(200, 100);
         },
         {0, 0},
         {150, 75}},
        {"scale about the anchor",
         [](Node& n) {
             // The anchor is at local (50, 50) and sits at the default position (0, 0). Local
             // (100, 100) is (50, 50) away from it, which doubles to (100, 100). Scaling about the
             // corner would give a different result.
             n.setContentSize({100, 100});
             n.setAnchorPoint({0.5f, 0.5f});
             n.setScale(2);
         },
         {100, 100},
         {100, 100}},
        {"scale x and y", [](Node& n) { n.setScale(2, 3); }, {1, 1}, {2, 3}},
        {"rotation is clockwise", [](Node& n) { n.setRotation(90); }, {1, 0}, {0, -1}},
        {"rotation about the anchor",
         [](Node& n) {
             // The anchor is local (1, 1), placed at (5, 5). The local origin lies (-1, -1) from
             // it; half a turn makes that (1, 1), hence (6, 6).
             n.setContentSize({2, 2});
             n.setAnchorPoint({0.5f, 0.5f});
             n.setPosition(5, 5);
             n.setRotation(180);
         },
         {0, 0},
         {6, 6}},
        {"skew x", [](Node& n) { n.setSkewX(45); }, {0, 1}, {1, 1}},
        {"skew y", [](Node& n) { n.setSkewY(45); }, {1, 0}, {1, 1}},
        {"ignore anchor for position",
         [](Node& n) {
             // With the flag set, the position places the lower left corner, so the origin lands
             // at (10, 10). Without it the anchor would be placed there and the origin would be at
             // (-40, -40).
             n.setContentSize({100, 100});
             n.setAnchorPoint({0.5f, 0.5f});
             n.setIgnoreAnchorPointForPosition(true);
             n.setPosition(10, 10);
         },
         {0, 0},
         {10, 10}},
    };
    for (const auto& c : cases) {
        // A new node for each row keeps the settings of one case out of the next. It has no
        // parent, so its own transform is the whole way to world space.
        auto* node = Node::create();
        c.setUp(*node);
        expectNear(node->convertToWorldSpace(c.local), c.world, c.name);
        expectNear(node->convertToNodeSpace(c.world), c.local, std::string(c.name) + " (inverse)");
    }

    // Parents compose: the child's transform applies first.
    auto* parent = Node::create();
    parent->setPosition(100, 0);
    parent->setScale(2);
    auto* child = Node::create();
    child->setPosition(10, 0);
    parent->addChild(child);
    // The child first moves the point to 10 + 1 = 11 in its parent's space; the parent then
    // doubles it and adds 100, giving 122. Applying the parent first would give another number.
    expectNear(child->convertToWorldSpace({1, 0}), {122, 0}, "nested");
    expectNear(child->convertToNodeSpace({122, 0}), {1, 0}, "nested (inverse)");

    auto* centred = Node::create();
    centred->setContentSize({100, 100});
    centred->setAnchorPoint({0.5f, 0.5f});
    centred->setPosition(50, 50);
    // The AR variants measure from the anchor instead of the corner. The anchor stands at (50, 50)
    // in the world, so (0, 0) maps there, and world (60, 50) is 10 to its right.
    expectNear(centred->convertToWorldSpaceAR({0, 0}), {50, 50}, "world AR");
    expectNear(centred->convertToNodeSpaceAR({60, 50}), {10, 0}, "node AR");

    // The bounding box of a rotated node in its parent's space.
    auto* rotated = Node::create();
    rotated->setContentSize({10, 20});
    rotated->setRotation(90);
    // A clockwise quarter turn about the origin sends (x, y) to (y, -x). The corners (10, 0) and
    // (0, 20) go to (0, -10) and (20, 0), so the box starts at (0, -10) and width and height
    // change places.
    const Rect box = rotated->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 0, 1e-4);
    EXPECT_NEAR(box.origin.y, -10, 1e-4);
    EXPECT_NEAR(box.size.width, 20, 1e-4);
    EXPECT_NEAR(box.size.height, 10, 1e-4);
}

TEST_F(CoreTest, DisplayedOpacityCascadesDownTheTree) {
    auto* parent = Node::create();
    auto* child = Node::create();
    auto* grandchild = Node::create();
    child->addChild(grandchild);
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(128);
    grandchild->setOpacity(128);
    // A displayed value is the node's own opacity scaled by the parent's displayed one: 128 * 128
    // / 255 is 64, and one level further down 64 * 128 / 255 is 32.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 32);

    auto* late = Node::create();
    // This node joins after the opacities were set, so addChild itself has to bring the displayed
    // value up to date. Its own opacity is still full, which leaves the parent's 64.
    child->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 64);

    // The switch governs what the child hands down, not what it receives. The grandchild goes back
    // to its own 128, while the child still shows 64 from its parent.
    child->setCascadeOpacityEnabled(false);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);

    // Without a parent the child shows its own 128 again. The pointer is still valid here because
    // no frame has ended since the node was created, so its creation reference still stands.
    parent->removeChild(child);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
}

TEST_F(CoreTest, LifecycleFollowsAddingToAndRemovingFromARunningParent) {
    auto* level = tovo::test::CoreTest::runTracedLevel("level", journal);
    // Empties the journal of the level's own start-up entries, so that the comparisons below see
    // the child alone.
    journal.take();

    auto* child = tovo::test::TracedLayer::create("child", &journal);
    level->addChild(child);
    // No frame is run in between: adding to a running parent has to start the child within
    // addChild.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"child.enter", "child.enterDone"}));
    EXPECT_TRUE(child->isRunning());

    child->retain();
    level->removeChild(child, false);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"child.exitStart", "child.exit"}));
    EXPECT_FALSE(child->isRunning());
    // This gives back the reference taken above, but the child lives on until the pool is drained.
    // That is why the destructor entry is expected after the next frame and not together with the
    // exit entries.
    child->release();
    frames(1);  // the creation reference goes with the release pool
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"child.dtor"}));
}

// The same scenario runs twice, with three kinds of pending work on the node: an action sequence,
// a per-frame callback and a one-shot delay. Only the clean-up flag differs, and the expectations
// branch on it.
TEST_F(CoreTest, RemovalWithCleanupStopsActionsCallbacksAndDelaysWithoutItTheyGoOn) {
    for (bool cleanup : {false, true}) {
        SCOPED_TRACE(cleanup ? "with clean-up" : "without clean-up");
        auto* scene = Scene::create();
        runScene(scene);
        auto* holder = Node::create();
        auto* node = Node::create();
        holder->addChild(node);
        scene->addChild(holder);

        int actionCalls = 0, scheduled = 0, delayed = 0;
        node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++actionCalls; })));
        node->schedule([&](float) { ++scheduled; }, "tick");
        node->scheduleOnce([&](float) { ++delayed; }, 0.5f, "once");
        // Long enough for the per-frame callback to have run, too short for either half-second
        // delay to end, so all three are still pending when the node is removed.
        frames(3);
        const int scheduledBefore = scheduled;

        // Removal drops the holder's reference and the frames below drain the pool. Without this
        // extra one the node would be destroyed before it could be added again.
        node->retain();
        node->removeFromParentAndCleanup(cleanup);
        // Checked before any frame is run: clean-up drops the action at once, while without it the
        // sequence stays registered and merely stands still.
        EXPECT_EQ(node->getNumberOfRunningActions(), cleanup ? 0u : 1u);
        frames(30);  // off stage: nothing runs either way
        EXPECT_EQ(scheduled, scheduledBefore);

        holder->addChild(node);
        // The holder owns the node again, so the extra reference can go. Releasing before addChild
        // could have destroyed the node.
        node->release();
        frames(30);
        // Without clean-up the rest of the delay runs out within these 30 frames, and the call
        // comes once, not twice. With clean-up nothing is left to wake up.
        EXPECT_EQ(actionCalls, cleanup ? 0 : 1);
        EXPECT_EQ(delayed, cleanup ? 0 : 1);
        EXPECT_EQ(scheduled > scheduledBefore, !cleanup);
        // The callbacks refer to counters that are local to the loop body, so none may run after
        // this pass. Resetting and calling SetUp again gives the second pass a fresh start.
        director()->reset();
        SetUp();
    }
}
