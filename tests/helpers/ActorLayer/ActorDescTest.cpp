// The actor on its own: hit areas and handlers, the tap reaction, delayed sounds, playAnim, and pending
// work of an actor that is destroyed.
#include "ActorFixture.h"

#include "engine/core/Touch.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/SkeletonAnimation.h"

#include <memory>

namespace actortest {
namespace {

using namespace eng;

// The fixture skeleton at (320, 300): "hit-a" covers x 270..370, y 300..400; "hit-b" x 320..420,
// y 350..450; "hit-empty" has no attachment.
constexpr Vec2 kInBoth{345, 375};
// Misses hit-b on both axes (290 < 320 and 320 < 350), so hit-a alone can hold it.
constexpr Vec2 kOnlyA{290, 320};
// Lies past hit-a on both axes (400 > 370 and 430 > 400), so it falls in hit-b alone.
constexpr Vec2 kOnlyB{400, 430};
constexpr Vec2 kOutside{100, 100};

// Adds staging and direct touching to the base fixture. touch() asks one actor through touchTest
// and goes past the event dispatcher, so other actors on the scene cannot influence the answer.
class ActorDescTest : public ActorTest {
protected:
    // An actor with its skeleton on the running scene (no layer); released at the end of the test.
    ActorDesc* stage(ActorDesc* actor) {
        // Must come before the release: the new actor has one reference, the RefPtr makes it two
        // and the release leaves one. In the other order the actor would be destroyed first.
        m_actors.emplace_back(actor);
        actor->release();  // the RefPtr holds it
        actor->initWithSkeletonName("duo");
        actor->m_skeleton->setPosition(320, 300);
        director()->getRunningScene()->addChild(actor->m_skeleton);
        // Tests touch the actor before a frame has run, so the bone transforms that place the hit
        // areas are computed here.
        actor->m_skeleton->updateWorldTransform();
        return actor;
    }
    bool touch(ActorDesc* actor, Vec2 p) {
        // The pool owns the creation reference; the RefPtr adds one that keeps the touch alive
        // until touchTest has returned.
        RefPtr<Touch> t(autoreleased(new Touch()));
        t->setTouchInfo(1, p);
        return actor->touchTest(t.get(), actor->m_skeleton);
    }
    // Name of the animation on track 0, or an empty string when nothing is on that track.
    static std::string currentAnim(ActorDesc* actor) {
        skel::TrackEntry* entry = actor->m_skeleton->getCurrent(0);
        return entry ? entry->getAnimation().getName() : "";
    }

    // Destroyed with the fixture object, which gtest deletes after TearDown, so these references
    // outlast the director's teardown.
    std::vector<RefPtr<ActorDesc>> m_actors;
};

// Records every handler call as "area@priority".
struct CallLog {
    std::vector<std::string> calls;
    // The text carries the priority given here, not the one used for registration, so a handler
    // can be labelled 9 and registered at 0. The closure points to this log, which must outlive
    // the last touch of the actor.
    ActorDesc::TouchHandler handler(int priority, bool answer = false) {
        return [this, priority, answer](ActorDesc*, const char* area) {
            calls.push_back(std::string(area) + "@" + std::to_string(priority));
            return answer;
        };
    }
};

// hit-b is registered before hit-a, so the result in the overlap cannot come from registration
// order. A call to one of the four areas that never hit would show up as "@9".
TEST_F(ActorDescTest, OnlyTheFirstContainingAreaInNameOrderIsServed) {
    struct Case {
        const char* what;
        Vec2 point;
        bool accepted;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"inside both areas: the name sorting first", kInBoth, true, {"hit-a@0"}},
        {"inside the second area only", kOnlyB, true, {"hit-b@0"}},
        {"inside the first area only", kOnlyA, true, {"hit-a@0"}},
        {"outside every area", kOutside, false, {}},
    };
    CallLog log;
    ActorDesc* actor = stage(makeActor(nullptr));
    actor->addTouchHandler("hit-b", log.handler(0), 0);
    actor->addTouchHandler("hit-a", log.handler(0), 0);
    // Areas that never hit: no slot of that name, a slot holding no bounding box, a slot holding a region.
    for (const char* never : {"", "no-such-slot", "hit-empty", "body"})
        actor->addTouchHandler(never, log.handler(9), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.calls.clear();
        EXPECT_EQ(touch(actor, c.point), c.accepted);
        EXPECT_EQ(log.calls, c.calls);
    }
    // Registering and testing areas that cannot hit logs no assertion, unlike getSlotPos, which
    // logs one for an unknown slot.
    EXPECT_EQ(m_log.assertionCount(), 0u);
}

// Handlers are registered as 5, -3, 0 and answer false, true, true. The expected order is
// ascending by number, and neither a true nor a false ends the walk or changes the accepted
// result.
TEST_F(ActorDescTest, HandlersRunInPriorityOrderFromACopyWhateverTheyAnswer) {
    CallLog log;
    ActorDesc* actor = stage(makeActor(nullptr));
    actor->addTouchHandler("hit-a", log.handler(5), 5);
    actor->addTouchHandler("hit-a", log.handler(-3, true), -3);
    // Priority 0 removes itself and adds priority 1: neither change touches the walk under way.
    actor->addTouchHandler(
        "hit-a",
        [&](ActorDesc* a, const char* area) {
            log.calls.push_back(std::string(area) + "@0");
            // Removes the entry of the closure that is executing. The next line still reads its
            // captures, so this relies on the walk holding its own copy of the handlers.
            a->removeTouch("hit-a", 0);
            a->addTouchHandler("hit-a", log.handler(1), 1);
            return true;
        },
        0);

    EXPECT_TRUE(touch(actor, kOnlyA));
    // Priority 1 is missing although it was added during this walk, and 5 still runs after 0
    // removed itself.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"hit-a@-3", "hit-a@0", "hit-a@5"}));
    log.calls.clear();
    EXPECT_TRUE(touch(actor, kOnlyA));
    // The second touch starts from the changed list: 0 is gone and 1 stands between -3 and 5.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"hit-a@-3", "hit-a@1", "hit-a@5"}));
}

// The assertion counts in this test are running totals, since the log is not cleared between the
// steps.
TEST_F(ActorDescTest, HandlerRegistrationAndItsMisuse) {
    int first = 0, second = 0;
    ActorDesc* actor = stage(makeActor(nullptr));
    EXPECT_FALSE(actor->isTouchListener());

    actor->addTouchHandler(
        "hit-a", [&](ActorDesc*, const char*) { return ++first, true; }, 0);
    actor->addTouchHandler(
        "hit-a", [&](ActorDesc*, const char*) { return ++second, true; }, 0);
    EXPECT_EQ(m_log.assertionCount(), 1u) << "an occupied priority";
    EXPECT_TRUE(actor->testTouchHandler("hit-a", 0));
    EXPECT_FALSE(actor->testTouchHandler("hit-a", 1));
    EXPECT_FALSE(actor->testTouchHandler("hit-b", 0));

    actor->removeTouch("hit-a", 7);
    actor->removeTouch("hit-b", 0);
    // One assertion from the occupied priority plus one for each of the two failed removals makes
    // 3. The removals leave the entry at priority 0 in place.
    EXPECT_EQ(m_log.assertionCount(), 3u) << "an unknown priority and an unknown area";

    // The area outlives its last handler: still a listener, and a touch there is still accepted.
    actor->removeTouch("hit-a", 0);
    EXPECT_TRUE(actor->isTouchListener());
    EXPECT_TRUE(touch(actor, kOnlyA));
    // A sum of 0 means neither closure ran. One removeTouch was enough, so the refused
    // registration did not leave a second handler behind at priority 0.
    EXPECT_EQ(first + second, 0);

    // Unlike removeTouch, this drops the areas as well, so the actor stops being a listener and
    // the same point is refused.
    actor->removeAllTouchHandlers();
    EXPECT_FALSE(actor->isTouchListener());
    EXPECT_FALSE(touch(actor, kOnlyA));
}

// The hit area given at construction is registered at priority 0, even when its name is empty. A
// null name registers nothing, which is why most tests here pass null and add their own areas.
TEST_F(ActorDescTest, TheEmptyHitAreaNameMakesAListenerThatNeverHits) {
    ActorDesc* actor = stage(makeActor(""));
    EXPECT_TRUE(actor->isTouchListener());
    EXPECT_TRUE(actor->testTouchHandler("", 0));
    for (Vec2 p : {kInBoth, kOnlyA, kOutside}) EXPECT_FALSE(touch(actor, p));
}

TEST_F(ActorDescTest, ABusyOrInvisibleActorRunsNoHandler) {
    struct Case {
        const char* what;
        bool busy;
        bool visible;
        bool accepted;
    };
    const Case cases[] = {
        {"idle and visible", false, true, true},
        {"busy", true, true, false},
        {"invisible", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one round, while the actor that points to it stays in m_actors. An actor must
        // therefore not be touched again after its round.
        CallLog log;
        ActorDesc* actor = stage(makeActor(nullptr));
        actor->addTouchHandler("hit-a", log.handler(0), 0);
        actor->m_busy = c.busy;
        actor->m_skeleton->setVisible(c.visible);
        EXPECT_EQ(touch(actor, kOnlyA), c.accepted);
        EXPECT_EQ(log.calls.size(), c.accepted ? 1u : 0u);
    }
}

// The touch starts the tap sound and "active" and sets the busy flag; the end of the animation
// clears the flag, returns to "idle" and plays the end sound.
TEST_F(ActorDescTest, TheTapReactionPlaysItsSoundAndAnimationAndKeepsTheActorBusyUntilItEnds) {
    ActorDesc* actor = stage(makeActor("", "idle", "active", "tap"));
    // A null handler still makes the area count: the touch is accepted and the tap reaction
    // follows without a callback.
    actor->addTouchHandler("hit-a", nullptr, 1);
    actor->m_tapReaction = true;
    actor->m_activeEndSound = "active-end";
    actor->m_activeEndSoundDelay = 5.f;  // not used at the end of the tap animation

    EXPECT_TRUE(touch(actor, kOnlyA));
    EXPECT_TRUE(actor->m_busy);
    EXPECT_EQ(currentAnim(actor), "active");
    // No frame has run since the touch, so the sound starts inside the touch call itself.
    EXPECT_EQ(playedNames(), std::vector<std::string>{"tap"});
    EXPECT_FALSE(touch(actor, kOnlyA)) << "busy while the tap animation plays";

    // 12 frames, short of the 15 that "active" needs; the 6 frames after them bring the total to
    // 18, or 0.6 s.
    seconds(0.4);
    EXPECT_TRUE(actor->m_busy);
    seconds(0.2);  // "active" lasts 0.5 s
    EXPECT_FALSE(actor->m_busy);
    EXPECT_EQ(currentAnim(actor), "idle");
    // Heard within 0.6 s of the tap, so the delay of 5 s was not applied.
    EXPECT_EQ(playedNames(), (std::vector<std::string>{"tap", "active-end"}));
}

// The first "x" would be due at frame 15. The second request comes at frame 6 and moves it to
// frame 21, while "y" keeps its own time.
TEST_F(ActorDescTest, ANewerDelayedPlayOfTheSameSoundReplacesThePendingOne) {
    ActorDesc* actor = stage(makeActor(nullptr));
    actor->playSoundWithDelay("x", 0.5f);
    actor->playSoundWithDelay("y", 0.3f);
    seconds(0.2);
    actor->playSoundWithDelay("x", 0.5f);
    // One entry for each name: the repeated "x" took the place of the old one instead of making a
    // third.
    EXPECT_EQ(actor->m_pendingSounds.size(), 2u);

    std::vector<std::pair<int, std::string>> heard;  // (frame since the first request, name)
    // Counting starts at 7 because seconds(0.2) has already run 6 frames. It goes on to 40, well
    // past frame 21, so a second "x" would be noticed.
    for (int frame = 7; frame <= 40; ++frame) {
        size_t before = played().size();
        frames(1);
        for (size_t i = before; i < played().size(); ++i) heard.emplace_back(frame, played()[i].name);
    }
    // "y" after 0.3 s (frame 9), "x" once, 0.5 s after the second request (frame 6 + 15).
    EXPECT_EQ(heard, (std::vector<std::pair<int, std::string>>{{9, "y"}, {21, "x"}}));
    EXPECT_TRUE(actor->m_pendingSounds.empty());
}

// The limit is inclusive: 0.0001 plays inside the call and leaves nothing pending, 0.0002 waits
// for the next frame. Negative delays count as none.
TEST_F(ActorDescTest, DelaysUpToATenThousandthOfASecondPlayAtOnce) {
    struct Case {
        float delay;
        bool atOnce;
    };
    for (Case c : {Case{0.f, true}, Case{-1.f, true}, Case{0.0001f, true}, Case{0.0002f, false}}) {
        SCOPED_TRACE(c.delay);
        // The trace is shared by the rounds, so without this the counts would include sounds of
        // earlier ones.
        clearSounds();
        ActorDesc* actor = stage(makeActor(nullptr));
        actor->playSoundWithDelay("x", c.delay);
        EXPECT_EQ(played().size(), c.atOnce ? 1u : 0u);
        EXPECT_EQ(actor->m_pendingSounds.size(), c.atOnce ? 0u : 1u);
        // A frame of 1/30 s is far longer than 0.0002 s, so the waiting sound is due now. The
        // count of 1 also shows that an immediate sound is not repeated.
        frames(1);
        EXPECT_EQ(played().size(), 1u);
    }
    clearSounds();
    stage(makeActor(nullptr))->playSoundWithDelay("", 0.f);
    EXPECT_TRUE(played().empty()) << "an empty name plays nothing";
}

TEST_F(ActorDescTest, ADelayedSoundPausesWithTheSkeletonNode) {
    ActorDesc* actor = stage(makeActor(nullptr));
    actor->playSoundWithDelay("x", 0.5f);
    actor->m_skeleton->pause();
    // Twice the delay passes, so a timer that ignored the node's pause would already have played
    // the sound.
    seconds(1.0);
    EXPECT_TRUE(played().empty());
    actor->m_skeleton->resume();
    seconds(0.5);
    EXPECT_EQ(playedNames(), std::vector<std::string>{"x"});
}

TEST_F(ActorDescTest, PlayAnimCallsBackATenthOfASecondAfterTheAnimationCompletes) {
    ActorDesc* actor = stage(makeActor(nullptr));
    std::vector<std::pair<ActorDesc*, std::string>> calls;
    actor->playAnim("active", false,
                    [&](ActorDesc* a, const std::string& name) { calls.emplace_back(a, name); });
    EXPECT_EQ(currentAnim(actor), "active");
    seconds(0.5);  // "active" completes on this frame
    EXPECT_TRUE(calls.empty());
    // Two frames are 0.067 s, still short of the 0.1 s; the third one reaches it.
    frames(2);
    EXPECT_TRUE(calls.empty());
    frames(1);  // 0.1 s later
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, actor);
    EXPECT_EQ(calls[0].second, "active");

    // A looping animation cannot call back: nothing is set.
    actor->playAnim("idle", true, [&](ActorDesc*, const std::string&) {});
    // "active" is still on track 0, so the call was refused before it changed the animation. The
    // same call with a null callback goes through.
    EXPECT_EQ(m_log.assertionCount(), 1u);
    EXPECT_EQ(currentAnim(actor), "active");
    actor->playAnim("idle", true, nullptr);
    EXPECT_EQ(currentAnim(actor), "idle");
}

// Leaves a delayed sound, a tap completion and a playAnim callback pending, then destroys the
// actor while its skeleton stays on the scene and keeps running.
TEST_F(ActorDescTest, PendingWorkOfADestroyedActorIsDropped) {
    bool called = false;
    RefPtr<Node> skeleton;
    {
        // Not put on the scene with stage(), whose RefPtr would keep the actor alive past the
        // release below. The tap sound is empty so that the touch itself plays nothing.
        ActorDesc* actor = makeActor("", "idle", "active", "");
        actor->initWithSkeletonName("duo");
        skeleton = actor->m_skeleton;  // the skeleton outlives the actor on the stage
        director()->getRunningScene()->addChild(actor->m_skeleton);
        actor->m_skeleton->setPosition(320, 300);
        actor->m_skeleton->updateWorldTransform();
        actor->addTouchHandler("hit-a", nullptr, 1);
        actor->m_tapReaction = true;
        actor->m_activeEndSound = "active-end";
        actor->playSoundWithDelay("x", 0.2f);
        EXPECT_TRUE(touch(actor, kOnlyA));  // completion callback pending
        actor->playAnim("start", false, [&](ActorDesc*, const std::string&) { called = true; });
        actor->release();
    }
    // Long enough for everything that was pending: the sound at 0.2 s, the end of "active" at 0.5
    // s, and "start" with its 1 s plus 0.1 s.
    seconds(2.0);
    EXPECT_FALSE(called);
    EXPECT_TRUE(played().empty());
    EXPECT_EQ(m_log.assertionCount(), 0u);
}

// Slot positions are relative to the skeleton: 0 + 10 and 50 + 20 give (10, 70), without the
// node's own position of (320, 300). Failed lookups answer the zero vector and log an assertion
// each.
TEST_F(ActorDescTest, SlotPositionsRootBoneAndRemoveSelfWithoutALayer) {
    ActorDesc* actor = makeActor(nullptr);
    EXPECT_EQ(actor->getNode(), nullptr);
    EXPECT_EQ(actor->getRootBone(), nullptr);
    stage(actor);
    // The body region sits at (10, 20) on the body bone at (0, 50).
    EXPECT_EQ(actor->getSlotPos("body"), Vec2(10, 70));
    ASSERT_NE(actor->getRootBone(), nullptr);
    EXPECT_EQ(actor->getRootBone()->getData().name, "root");

    EXPECT_EQ(actor->getSlotPos("hit-a"), Vec2()) << "a bounding box is not a region";
    EXPECT_EQ(actor->getSlotPos("no-such-slot"), Vec2());
    EXPECT_EQ(m_log.assertionCount(), 2u);

    // Without a layer this changes nothing: the reference of m_actors is still there and the
    // skeleton is still on the scene.
    actor->removeSelf();
    EXPECT_EQ(actor->getReferenceCount(), 1u);
    EXPECT_EQ(actor->m_skeleton->getParent(), director()->getRunningScene());

    // A second skeleton replaces the first, with an assertion line.
    actor->initWithSkeletonName("duo");
    EXPECT_EQ(m_log.assertionCount(), 3u);
    // The new skeleton is not attached in place of the old one; whoever replaces it has to add it
    // to a parent.
    EXPECT_EQ(actor->m_skeleton->getParent(), nullptr);
}

}  // namespace
}  // namespace actortest
