// The actor layer: scene loading, actors on stage, the start choreography and the exit, touch routing,
// grass taps and sway, key handlers and the accelerometer switch.
#include "ActorFixture.h"

#include "engine/core/Touch.h"
#include "engine/core/Transition.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace actortest {
namespace {

using namespace eng;

// The actor root "spine-node" of level.csb stands at (320, 600): an actor there has "hit-a" over
// x 270..370, y 600..700 and "hit-b" over x 320..420, y 650..750.
constexpr float kRootX = 320, kRootY = 600;

class ActorLayerTest : public ActorTest {
protected:
    // Goes through init and the entry transition before it returns, so actors added afterwards
    // miss the start choreography that runs on entry.
    ActorLayer* runLevel(const char* sceneFile = "level.csb") {
        return runLayer(new ActorLayer(LevelDesc(sceneFile, "", "")));
    }
    // Adds a new actor (the layer keeps the only reference) with its skeleton moved by `offset`.
    static ActorDesc* add(ActorLayer* layer, ActorDesc* actor, Vec2 offset = {}) {
        // addActor would load a skeleton under the actor's own name. Loading "duo" first lets
        // actors have other names and gives setPosition a node to move.
        actor->initWithSkeletonName("duo");
        actor->m_skeleton->setPosition(offset);
        layer->addActor(actor);
        // Leaves the layer's reference as the only one, so the returned pointer is good until the
        // actor is removed. The layer needs an actor root; without one addActor takes no reference
        // and this would destroy the actor.
        actor->release();
        return actor;
    }
    static std::string currentAnim(ActorDesc* actor) {
        skel::TrackEntry* entry = actor->m_skeleton->getCurrent(0);
        return entry ? entry->getAnimation().getName() : "";
    }
    // Looks the node up below "scene-front" without null checks, so it is meant for names that
    // level.csb contains.
    static float grassRotation(ActorLayer* layer, const char* name) {
        return layer->m_sceneRoot->getChildByName("scene-front")->getChildByName(name)->getRotation();
    }
};

// An actor that reports the order of destruction.
class ProbeActor : public ActorDesc {
public:
    ProbeActor(const char* name, std::vector<std::string>* gone)
        : ActorDesc(name, "", "", "", ""), m_gone(gone) {}
    // Writes to a vector of the test, which must therefore outlive the actor.
    ~ProbeActor() override { m_gone->push_back(m_name); }
    std::vector<std::string>* m_gone;
};

TEST_F(ActorLayerTest, TheSceneFileGivesTheActorRootTheLayoutAndTheGrass) {
    ActorLayer* layer = runLevel();
    ASSERT_NE(layer->m_sceneRoot, nullptr);
    EXPECT_EQ(layer->m_sceneRoot->getParent(), layer);
    EXPECT_EQ(layer->m_sceneRoot->getContentSize(), layer->m_visibleSize);
    ASSERT_NE(layer->m_actorRoot, nullptr);
    EXPECT_EQ(layer->m_actorRoot->getName(), "spine-node");

    // The layout pass ran over the visible size: the bar pinned to the top right corner follows it.
    Rect bar = layer->m_sceneRoot->getChildByName("top-bar")->getBoundingBox();
    EXPECT_FLOAT_EQ(bar.getMaxX(), layer->m_visibleSize.width);
    EXPECT_FLOAT_EQ(bar.getMaxY(), layer->m_visibleSize.height);

    // Two-digit grass names only; a grass node that is not a picture sways but takes no taps.
    std::vector<std::string> grass;
    // The map pairs each swaying node with a rotation. Its order is not relied on, hence the sort
    // before comparing.
    for (const auto& [node, rotation] : layer->m_grassRotations) grass.push_back(node->getName());
    std::sort(grass.begin(), grass.end());
    EXPECT_EQ(grass, (std::vector<std::string>{"grass-01", "grass-02", "grass-03"}));
    EXPECT_EQ(m_log.count("grass-03 is not a picture"), 1u);
}

// A scene file that is missing or has no actor root still gives a usable layer; what fails is
// adding an actor, and that leaves the actor untouched.
TEST_F(ActorLayerTest, WithoutAnActorRootNoActorIsAdded) {
    struct Case {
        const char* what;
        const char* sceneFile;
        bool sceneRoot;
    };
    const Case cases[] = {
        {"scene file that does not load", "missing.csb", false},
        {"scene file without spine-node", "bare.csb", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_log.clear();
        ActorLayer* layer = runLevel(c.sceneFile);
        // runLayer answers null when init fails, so this shows that init succeeds even when the
        // scene file does not load.
        ASSERT_NE(layer, nullptr) << "not a set-up failure";
        EXPECT_EQ(layer->m_sceneRoot != nullptr, c.sceneRoot);
        EXPECT_EQ(layer->m_actorRoot, nullptr);
        // Drops the messages from loading the scene, so the count below concerns addActor alone.
        m_log.clear();
        ActorDesc* actor = makeActor("");
        layer->addActor(actor);
        EXPECT_TRUE(layer->m_actors.empty());
        EXPECT_EQ(actor->m_layer, nullptr);
        // The layer took no reference, so the release below is the last one and destroys the
        // actor.
        EXPECT_EQ(actor->getReferenceCount(), 1u);
        EXPECT_EQ(m_log.count("not added"), 1u);
        actor->release();
    }
}

TEST_F(ActorLayerTest, AnEmptySceneFileNameGivesAnActorRootAtTheCentre) {
    ActorLayer* layer = runLevel("");
    ASSERT_NE(layer->m_actorRoot, nullptr);
    EXPECT_EQ(layer->m_actorRoot->getParent(), layer->m_sceneRoot);
    // Added with a zero offset, so the skeleton's origin in world space is the position of the
    // actor root itself.
    ActorDesc* actor = add(layer, makeActor(""));
    EXPECT_EQ(actor->m_skeleton->convertToWorldSpace({0, 0}),
              Vec2(layer->m_visibleSize.width / 2, layer->m_visibleSize.height / 2));
}

// The first non-empty name in the order pose, start, idle, active decides. In the second case the
// pose animation is "idle" and wins over the start animation "pose", so the bone stays at 0.
TEST_F(ActorLayerTest, AnAddedActorIsPosedAtTheFirstFrameOfItsFirstAnimation) {
    // "pose" shifts the body bone by 300 at its first frame; "idle" and "start" leave it in place.
    struct Case {
        const char* what;
        const char* pose;
        const char* start;
        const char* idle;
        const char* active;
        float bodyX;
    };
    const Case cases[] = {
        {"pose animation first", "pose", "start", "idle", "active", 300},
        {"pose before a start animation", "idle", "pose", "", "", 0},
        {"start animation", "", "pose", "idle", "", 300},
        {"idle animation", "", "", "pose", "active", 300},
        {"active animation", "", "", "", "pose", 300},
        {"no animation: the setup pose", "", "", "", "", 0},
    };
    ActorLayer* layer = runLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActorDesc* actor = new ActorDesc("duo", nullptr, c.idle, c.active, "");
        actor->m_poseAnim = c.pose;
        actor->m_startAnim = c.start;
        add(layer, actor);
        // Read straight after addActor with no frame in between, so addActor itself must have
        // applied the pose and updated the transforms.
        EXPECT_FLOAT_EQ(actor->m_skeleton->findBone("body")->getWorldX(), c.bodyX)
            << "world transform updated";
        EXPECT_EQ(actor->m_skeleton->getCurrent(0), nullptr) << "no track left running";
        // Leaves the layer empty for the next round.
        layer->removeActor(actor);
    }
}

TEST_F(ActorLayerTest, StartChoreographyThenIdle) {
    // runLevel would finish the entry transition at once. Here the actors have to be on the layer
    // before it enters, because the entry is what starts them.
    ActorLayer* layer = new ActorLayer(LevelDesc("level.csb", "", ""));
    ASSERT_TRUE(layer->init());
    // The pool now owns the creation reference, so the layer has to get onto a scene, which
    // retains it, before a frame runs.
    layer->autorelease();
    int taps = 0;
    ActorDesc* starter = makeActor("", "idle", "", "");
    starter->m_startAnim = "start";
    starter->m_startSound = "start";
    starter->m_startEndSound = "start-end";
    starter->addTouchHandler(
        "hit-a", [&](ActorDesc*, const char*) { return ++taps, true; }, 1);
    ActorDesc* idler = makeActor("", "idle", "", "");
    add(layer, starter);
    add(layer, idler, {0, -400});
    EXPECT_FALSE(starter->m_busy);
    EXPECT_EQ(currentAnim(idler), "") << "nothing plays before the entry transition has finished";

    // An actor with a start animation plays that and is busy; one without goes straight to "idle".
    showOnNewScene(layer);
    EXPECT_EQ(currentAnim(starter), "start");
    EXPECT_EQ(currentAnim(idler), "idle");
    EXPECT_TRUE(starter->m_busy);
    EXPECT_EQ(playedNames(), std::vector<std::string>{"start"});
    // (290, 620) lies in the starter's hit-a, x 270..370 and y 600..700, so the busy flag is what
    // keeps the handler from running.
    tap(kRootX - 30, kRootY + 20);
    EXPECT_EQ(taps, 0) << "busy during the start animation";

    // 27 frames; the next 3 complete the 30 that "start" needs. Its end clears the busy flag,
    // plays the end sound and begins "idle".
    seconds(0.9);
    EXPECT_TRUE(starter->m_busy);
    seconds(0.1);  // "start" lasts 1 s
    EXPECT_FALSE(starter->m_busy);
    EXPECT_EQ(currentAnim(starter), "idle");
    EXPECT_EQ(playedNames(), (std::vector<std::string>{"start", "start-end"}));
    tap(kRootX - 30, kRootY + 20);
    EXPECT_EQ(taps, 1);
}

TEST_F(ActorLayerTest, AnActorWhoseSkeletonDoesNotLoadKeepsAnEmptyNode) {
    ActorLayer* layer = new ActorLayer(LevelDesc("level.csb", "", ""));
    ASSERT_TRUE(layer->init());
    layer->autorelease();
    ActorDesc* actor = new ActorDesc("no-such-skeleton", "", "idle", "active", "tap");
    actor->m_startAnim = "start";
    actor->m_tapReaction = true;
    // No skeleton was loaded beforehand, so addActor tries one under the actor's name. The failure
    // is logged once, and the actor is kept with an empty node.
    layer->addActor(actor);
    actor->release();
    ASSERT_NE(actor->m_skeleton, nullptr);
    EXPECT_FALSE(actor->m_skeleton->isLoaded());
    EXPECT_EQ(m_log.count("no-such-skeleton"), 1u);

    showOnNewScene(layer);
    EXPECT_FALSE(actor->m_busy) << "a start animation that cannot play does not leave the actor busy";
    tap(kRootX, kRootY + 20);
    seconds(1.0);
    EXPECT_EQ(layer->m_actors.size(), 1u);
    EXPECT_EQ(m_log.assertionCount(), 0u);
}

// Touches are offered from the actor added last to the one added first. The actor that accepts is
// remembered, and the moves and the end of the touch go to it.
TEST_F(ActorLayerTest, TheFrontMostActorWhoseAreaHoldsTheTouchTakesIt) {
    ActorLayer* layer = runLevel();
    std::vector<std::string> calls;
    auto handler = [&](ActorDesc* a, const char* area) {
        calls.push_back(a->m_name + ":" + area);
        return true;
    };
    std::vector<std::string> forwarded;
    auto forward = [&](const char* what) {
        // Captures the literal's pointer by value and the vector by reference; both outlive the
        // actors' use of the closure.
        return [&forwarded, what](Touch*, const ActorTouchInfo* info) {
            forwarded.push_back(std::string(what) + ":" + info->actor->m_name);
        };
    };
    ActorDesc* lower = new ActorDesc("lower", nullptr, "", "", "");
    ActorDesc* upper = new ActorDesc("upper", nullptr, "", "", "");
    for (ActorDesc* a : {lower, upper}) {
        a->addTouchHandler("hit-a", handler, 0);
        a->addTouchHandler("hit-b", handler, 0);
        // The order of the arguments is moved, cancelled, ended.
        a->addTouchHandlers(forward("moved"), forward("cancelled"), forward("ended"));
    }
    add(layer, lower);
    // Moves upper's hit-a to x 370..470. At (390, 660) it overlaps lower's hit-b, x 320..420 and y
    // 650..750, but the upper actor takes the touch; at (330, 620) just the lower one is hit.
    add(layer, upper, {100, 0});  // drawn above: hit-a over x 370..470

    struct Case {
        const char* what;
        Vec2 point;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"inside the upper actor's area and a lower one's", {390, 660}, {"upper:hit-a"}},
        {"outside the upper actor's areas, inside the lower one's", {330, 620}, {"lower:hit-a"}},
        {"outside every area", {100, 1000}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        forwarded.clear();
        touchDown(c.point.x, c.point.y);
        events()->dispatchTouchesMoved(1, c.point + Vec2(1, 1));
        touchUp(c.point.x, c.point.y);
        EXPECT_EQ(calls, c.calls);
        if (c.calls.empty()) {
            EXPECT_TRUE(forwarded.empty());
        } else {
            // The part before the colon is the actor: "upper:hit-a" gives "upper".
            const std::string who = c.calls[0].substr(0, c.calls[0].find(':'));
            EXPECT_EQ(forwarded, (std::vector<std::string>{"moved:" + who, "ended:" + who}));
        }
    }

    // One record for the layer: with two fingers down, both report to the actor touched last.
    forwarded.clear();
    // Finger 1 lands on the lower actor and finger 2 on the upper one, which overwrites the
    // record. The end of finger 1 does not clear it, so the cancel of finger 2 still reaches the
    // upper actor.
    events()->dispatchTouchesBegan(1, {330, 620});
    events()->dispatchTouchesBegan(2, {390, 660});
    events()->dispatchTouchesEnded(1, {330, 620});
    events()->dispatchTouchesCancelled(2, {390, 660});
    EXPECT_EQ(forwarded, (std::vector<std::string>{"ended:upper", "cancelled:upper"}));
}

// The layer holds the only reference the test leaves, and the handler gives it up while the touch
// is still being handled. The tap sound still plays, but the later move finds no actor to report
// to.
TEST_F(ActorLayerTest, AnActorRemovedDuringItsOwnTouch) {
    ActorLayer* layer = runLevel();
    int moved = 0;
    ActorDesc* actor = makeActor("", "idle", "active", "tap");
    actor->m_tapReaction = true;
    actor->addTouchHandler(
        "hit-a", [](ActorDesc* a, const char*) { return a->removeSelf(), true; }, 0);
    actor->addTouchHandlers([&](Touch*, const ActorTouchInfo*) { ++moved; }, nullptr, nullptr);
    add(layer, actor);

    touchDown(kRootX, kRootY + 20);
    EXPECT_TRUE(layer->m_actors.empty());
    // Removal has to clear this record, or the move and the end below would go to an actor that is
    // gone.
    EXPECT_EQ(layer->m_touchInfo.actor, nullptr);
    events()->dispatchTouchesMoved(1, {kRootX + 5, kRootY + 20});
    touchUp(kRootX + 5, kRootY + 20);
    // Longer than the 0.5 s of "active", so a late completion of the tap reaction would show in
    // the sounds or assertions below.
    seconds(1.0);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(playedNames(), std::vector<std::string>{"tap"});
    EXPECT_EQ(m_log.assertionCount(), 0u);
}

TEST_F(ActorLayerTest, RemovingActors) {
    std::vector<std::string> gone;
    ActorLayer* layer = runLevel();
    for (const char* name : {"first", "second", "third"}) {
        auto* actor = new ProbeActor(name, &gone);
        actor->initWithSkeletonName("duo");
        layer->addActor(actor);
        actor->release();
    }
    EXPECT_EQ(layer->getActorWithName("second")->m_name, "second");
    EXPECT_EQ(layer->getActorWithName("fourth"), nullptr);
    // Null is answered quietly, while a node that belongs to no actor also logs an assertion.
    EXPECT_EQ(layer->getActorWithNode(nullptr), nullptr);
    EXPECT_EQ(m_log.assertionCount(), 0u);
    EXPECT_EQ(layer->getActorWithNode(layer), nullptr);
    EXPECT_EQ(m_log.assertionCount(), 1u);

    ActorDesc* second = layer->getActorWithName("second");
    // Keeps the actor alive after its removal so that its state can be checked.
    second->retain();
    second->addTouchHandler("hit-a", nullptr, 0);
    second->playSoundWithDelay("x", 0.5f);
    Node* node = second->getNode();
    // Takes the actor's layer pointer, its touch areas, its node's parent and the layer's
    // reference away in one call.
    layer->removeActor(second);
    EXPECT_EQ(second->m_layer, nullptr);
    EXPECT_FALSE(second->isTouchListener());
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    seconds(1.0);
    EXPECT_TRUE(played().empty()) << "pending sounds leave with the node";
    // The last reference, so the actor is destroyed here and not by its removal.
    second->release();
    EXPECT_EQ(gone, std::vector<std::string>{"second"});

    auto* fourth = new ProbeActor("fourth", &gone);
    layer->addActor(fourth);
    layer->addActor(new ProbeActor("fifth", &gone));
    // back() is the actor added on the line above; this gives up its creation reference and leaves
    // the layer's.
    layer->m_actors.back()->release();
    fourth->release();
    // Forgets "second", so the list below holds just what removeAllActors destroys.
    gone.clear();
    layer->removeAllActors();
    // The reverse of the order in which they were added.
    EXPECT_EQ(gone, (std::vector<std::string>{"fifth", "fourth", "third", "first"}));
}

TEST_F(ActorLayerTest, TheExitSilencesTheActors) {
    RefPtr<ActorLayer> layer(runLevel());
    int taps = 0;
    ActorDesc* actor = makeActor("", "idle", "", "");
    actor->m_idleSound = "idle";
    actor->addTouchHandler(
        "hit-a", [&](ActorDesc*, const char*) { return ++taps, true; }, 0);
    add(layer.get(), actor);
    actor->playIdleSound(true);
    actor->playAnim("idle", true, nullptr);
    ASSERT_GT(actor->m_idleSoundHandle, 0);

    // Called directly, so the layer stays on the running scene. The tap that follows is refused
    // because of the exit, not because the layer has left.
    layer->onExitTransitionDidStart();
    EXPECT_EQ(actor->m_idleSoundHandle, 0);
    // One stop for the looping idle sound; the handle goes back to 0 with it.
    EXPECT_EQ(m_trace.ofKind("sound.stop").size(), 1u);
    EXPECT_EQ(actor->m_skeleton->getCurrent(0), nullptr);
    tap(kRootX, kRootY + 20);
    EXPECT_EQ(taps, 0);
}

// grass-01 is centred on (100, 100) and spans about x 84..116, so 92 is in its opaque half and 110
// in the other. Doubled in size, grass-02 spans about x 468..532, with 480 on the opaque side.
TEST_F(ActorLayerTest, AGrassTapNeedsAnOpaquePixelAndPlaysAFlowerSound) {
    ActorLayer* layer = runLevel();
    ASSERT_NE(layer, nullptr);
    // grass-01: 32x32 at (100, 100), left half opaque; grass-02 the same at (500, 100), scaled by 2.
    struct Case {
        const char* what;
        Vec2 point;
        bool flower;
    };
    const Case cases[] = {
        {"opaque half", {92, 100}, true},
        {"transparent half", {110, 100}, false},
        {"outside the picture", {140, 100}, false},
        {"opaque half of the scaled picture", {480, 110}, true},
        {"transparent half of the scaled picture", {520, 110}, false},
        {"the node that is not a picture", {300, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearSounds();
        tap(c.point.x, c.point.y);
        const std::vector<std::string> names = playedNames();
        // Stops the test on a mismatch, so that names[0] below is read only when there is one.
        ASSERT_EQ(names.size(), c.flower ? 1u : 0u);
        if (c.flower) {
            // The number at the end varies from tap to tap, so the check covers just the common
            // part.
            EXPECT_EQ(names[0].rfind("other/sc-other-flower-", 0), 0u) << names[0];
        }
    }
}

TEST_F(ActorLayerTest, FlowerSoundsNeverRepeatTheLastOne) {
    ActorLayer* layer = runLevel("");
    std::vector<int> seen;
    for (int i = 0; i < 100; ++i) {
        layer->playFlowerTapSound();
        seen.push_back(layer->m_lastFlowerSound);
        frames(3);  // the 0.05-s sound ends and frees its channel
    }
    std::vector<std::string> names = playedNames();
    // Each call must have produced one sound; a dropped one would shift the names against the
    // numbers.
    ASSERT_EQ(names.size(), seen.size());
    std::set<int> distinct;
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(names[i], "other/sc-other-flower-" + std::to_string(seen[i]));
        if (i > 0) {
            EXPECT_NE(seen[i], seen[i - 1]);
        }
        distinct.insert(seen[i]);
    }
    // A hundred calls give each of the eight numbers ample chance to appear, and the equality also
    // rules out numbers outside 1 to 8.
    EXPECT_EQ(distinct, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ActorLayerTest, TheGrassLeansWithTheSmoothedTilt) {
    ActorLayer* layer = runLevel();
    const float setUp = 5.f;  // grass-01's rotation in the scene file
    events()->dispatchAcceleration(0.1, 0, 1, 0);
    // One event moves the tilt from 0 to 7 % of the reading: 0.1 gives 0.007. As an angle in
    // radians that is about 0.4 degrees on top of the set-up rotation.
    EXPECT_FLOAT_EQ(layer->m_tilt, 0.007f);
    EXPECT_NEAR(grassRotation(layer, "grass-01"), setUp + 0.007f * 180.f / 3.14159265f, 1e-4);

    struct Case {
        double x;
        // In degrees. A reading of 0.1 leans 0.1 rad, or 5.7296 degrees; 0.5 and -3.0 stop at 0.2
        // rad, or 11.4592 degrees, to either side.
        float lean;
    };
    for (Case c : {Case{0.1, 5.7296f}, Case{0.5, 11.4592f}, Case{-3.0, -11.4592f}, Case{0.0, 0.f}}) {
        SCOPED_TRACE(c.x);
        // Repeats the reading until the smoothed tilt has settled, since each round starts from
        // the lean of the one before.
        for (int i = 0; i < 400; ++i) events()->dispatchAcceleration(c.x, 0, 1, 0);
        EXPECT_NEAR(grassRotation(layer, "grass-01"), setUp + c.lean, 1e-2);
        EXPECT_NEAR(grassRotation(layer, "grass-03"), c.lean, 1e-2) << "a plain grass node sways too";
    }
}

TEST_F(ActorLayerTest, TheAccelerometerStaysOnUntilTheLastLayerLeaves) {
    runLevel("");
    // The count is static and shared by the layers, so 1 also depends on the layers of earlier
    // tests having left the stage.
    EXPECT_EQ(ActorLayer::ms_accelCount, 1);
    EXPECT_TRUE(events()->isAccelerometerEnabled());

    auto* next = new ActorLayer(LevelDesc::emptyLevel);
    ASSERT_TRUE(next->init());
    next->autorelease();
    Scene* scene = Scene::create();
    scene->addChild(next);
    director()->replaceScene(TransitionCrossFade::create(0.5f, scene));
    // About 0.07 s into a cross-fade of 0.5 s, so the old layer has not left yet.
    frames(2);
    EXPECT_EQ(ActorLayer::ms_accelCount, 2) << "both layers on stage during the cross-fade";
    // Brings the total to 20 frames, or 0.67 s, past the end of the fade.
    seconds(0.6);
    EXPECT_EQ(ActorLayer::ms_accelCount, 1);
    // The layer that left must not switch the accelerometer off while the other still counts on
    // it.
    EXPECT_TRUE(events()->isAccelerometerEnabled());

    // A scene without a layer takes the last one off, and the count of 0 turns the accelerometer
    // off.
    showOnNewScene(nullptr);
    EXPECT_EQ(ActorLayer::ms_accelCount, 0);
    EXPECT_FALSE(events()->isAccelerometerEnabled());
}

TEST_F(ActorLayerTest, KeysGoToTheHandlersInOrderUntilOneHandlesThem) {
    std::vector<std::string> calls;
    auto* layer = new ActorLayer(LevelDesc::emptyLevel);
    ASSERT_TRUE(layer->init());
    layer->autorelease();
    // The handler's flag means released, while the one passed to dispatchKeyEvent below means
    // pressed: true there arrives as "down" here.
    layer->m_keyHandlers.push_back([&](EventKeyboard::KeyCode code, bool released) {
        calls.push_back(std::string("first ") + (released ? "up" : "down"));
        // Claims KEY_A alone, so the second handler sees the other keys and not this one.
        return code == EventKeyboard::KeyCode::KEY_A;
    });
    layer->m_keyHandlers.push_back([&](EventKeyboard::KeyCode, bool released) {
        calls.push_back(std::string("second ") + (released ? "up" : "down"));
        return true;
    });
    showOnNewScene(layer);

    events()->dispatchKeyEvent(EventKeyboard::KeyCode::KEY_A, true);
    events()->dispatchKeyEvent(EventKeyboard::KeyCode::KEY_A, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"first down", "first up"}));
    calls.clear();
    events()->dispatchKeyEvent(EventKeyboard::KeyCode::KEY_B, true);
    events()->dispatchKeyEvent(EventKeyboard::KeyCode::KEY_B, false);
    // Press and release walk the list separately, each from the first handler on.
    EXPECT_EQ(calls, (std::vector<std::string>{"first down", "second down", "first up", "second up"}));
}

}  // namespace
}  // namespace actortest
