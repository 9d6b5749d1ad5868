// Actions in virtual time: exact end frames, property values along the way, easing curves, pausing
// with the node, and actions that stop or remove their own node.
#include "tests/platform/engine/core/CoreFixture.h"

#include "engine/base/Log.h"
#include "engine/core/ActionEase.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"

#include <cmath>
#include <functional>

using namespace eng;
using tovo::test::RunningSceneTest;

namespace {

// Supplies a running scene whose virtual time advances by 1/30 s per frame, so one second is 30
// frames in all the counts below.
class ActionTest : public RunningSceneTest {};

}  // namespace

TEST_F(ActionTest, ActionsEndOnTheExactFrame) {
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*()> make;
        uint64_t frame;
    };
    // Expected frames are seconds times 30: 0.1 s and 0.2 s together take 9 frames. An action
    // without duration still needs the first frame to run. The nested case takes 5 x 0.4 s + 18 s
    // = 20 s, hence 600 frames.
    const Case cases[] = {
        {"20-s delay", [] { return DelayTime::create(20.f); }, 600},
        {"two 5-s delays", [] { return Sequence::create(DelayTime::create(5.f), DelayTime::create(5.f)); },
         300},
        {"delay repeated 4 times", [] { return Repeat::create(DelayTime::create(0.5f), 4); }, 60},
        {"steps of 0.1 s", [] { return Sequence::create(DelayTime::create(0.1f), DelayTime::create(0.2f)); },
         9},
        {"zero delay", [] { return DelayTime::create(0.f); }, 1},
        {"instant", [] { return CallFunc::create(nullptr); }, 1},
        {"nested",
         [] {
             return Sequence::create(
                 Repeat::create(Sequence::create(DelayTime::create(0.2f), DelayTime::create(0.2f)), 5),
                 DelayTime::create(18.f));
         },
         600},
    };
    // A case that never finishes keeps 0, which matches no expected frame.
    std::vector<uint64_t> ended(std::size(cases), 0);
    // Each case is followed by a call that records the frame. The call must run in the same frame
    // in which the case ends, or every result would be late by one. The index is captured by value
    // because the loop moves on before the calls run.
    for (size_t i = 0; i < std::size(cases); ++i)
        node()->runAction(
            Sequence::create(cases[i].make(), CallFunc::create([&, i] { ended[i] = frame(); })));
    // Runs longer than the slowest case, so a late end shows up as a wrong frame number.
    frames(700);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(ended[i], cases[i].frame) << cases[i].name;
}

TEST_F(ActionTest, PropertyActionsInterpolateFromTheStartValues) {
    Node* n = node();
    n->setScale(2.f);
    n->setRotation(10.f);
    n->setPosition(100, 100);
    n->runAction(ScaleBy::create(1.f, 3.f));
    n->runAction(RotateBy::create(1.f, 90.f));
    n->runAction(MoveBy::create(1.f, Vec2(30, -30)));
    n->runAction(FadeTo::create(1.f, 0));
    // Half the duration gives half of each change: scale 2 grows towards 2 x 3 = 6 and stands at
    // 4, rotation is 10 + 45, and x is 100 + 15. Opacity is checked loosely because it is a whole
    // number.
    frames(15);
    EXPECT_NEAR(n->getScale(), 4.f, 1e-4);
    EXPECT_NEAR(n->getRotation(), 55.f, 1e-3);
    EXPECT_NEAR(n->getPositionX(), 115.f, 1e-3);
    EXPECT_NEAR(n->getOpacity(), 127.5, 1.0);
    frames(15);
    EXPECT_FLOAT_EQ(n->getScale(), 6.f);
    EXPECT_FLOAT_EQ(n->getRotation(), 100.f);
    EXPECT_EQ(n->getPosition(), Vec2(130, 70));
    EXPECT_EQ(n->getOpacity(), 0);
    // Finished actions leave the node by themselves.
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

    n->runAction(Sequence::create(Hide::create(), DelayTime::create(0.1f), Show::create()));
    // Runs alongside the hide and show sequence. Its two halves take 15 frames each, so both
    // sequences are over after the 30 frames below.
    n->runAction(Sequence::create(ScaleTo::create(0.5f, 1.f, 0.5f), FadeIn::create(0.5f)));
    frames(1);
    EXPECT_FALSE(n->isVisible());
    frames(29);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->getScaleX(), 1.f);
    EXPECT_EQ(n->getScaleY(), 0.5f);
    EXPECT_EQ(n->getOpacity(), 255);
}

TEST_F(ActionTest, EasingCurvesAtKeyPoints) {
    struct Case {
        const char* name;
        // The lambdas in the table capture nothing, which lets them convert to this plain function
        // pointer.
        float (*curve)(float);
        float t;
        float expected;
    };
    // In-out curves squeeze the in curve into the first half and mirror it in the second: at 0.25
    // with rate 2, 0.5 x 0.5² = 0.125, and at 0.75, 1 - 0.125 = 0.875. Elastic out with period 0.3
    // peaks at 0.15, where it adds 2^-1.5, about 0.354, to 1.
    const Case cases[] = {
        {"in rate 2", [](float t) { return easing::easeIn(t, 2.f); }, 0.5f, 0.25f},
        {"out rate 2", [](float t) { return easing::easeOut(t, 2.f); }, 0.25f, 0.5f},
        {"in-out rate 2, first half", [](float t) { return easing::easeInOut(t, 2.f); }, 0.25f, 0.125f},
        {"in-out rate 2, second half", [](float t) { return easing::easeInOut(t, 2.f); }, 0.75f, 0.875f},
        {"quadratic in", easing::quadraticIn, 0.5f, 0.25f},
        {"quadratic out", easing::quadraticOut, 0.5f, 0.75f},
        {"quadratic in-out", easing::quadraticInOut, 0.25f, 0.125f},
        {"quadratic in-out middle", easing::quadraticInOut, 0.5f, 0.5f},
        {"quartic in", easing::quarticIn, 0.5f, 0.0625f},
        {"quartic out", easing::quarticOut, 0.5f, 0.9375f},
        {"quartic in-out", easing::quarticInOut, 0.75f, 0.96875f},
        {"elastic out overshoots", [](float t) { return easing::elasticOut(t, 0.3f); }, 0.15f, 1.353553f},
        {"elastic out", [](float t) { return easing::elasticOut(t, 0.3f); }, 0.3f, 0.875f},
        {"elastic in", [](float t) { return easing::elasticIn(t, 0.3f); }, 0.7f, 0.125f},
        {"elastic in-out middle", [](float t) { return easing::elasticInOut(t, 0.3f); }, 0.5f, 0.5f},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.curve(c.t), c.expected, 1e-4f) << c.name;

    // Every curve starts at 0 and ends at 1.
    for (float (*curve)(float) : {+[](float t) { return easing::easeIn(t, 3.f); }, easing::quadraticInOut,
                                  easing::quarticOut, +[](float t) { return easing::elasticIn(t, 0.4f); },
                                  +[](float t) { return easing::elasticOut(t, 0.4f); },
                                  +[](float t) { return easing::elasticInOut(t, 0.45f); }}) {
        EXPECT_NEAR(curve(0.f), 0.f, 1e-6f);
        // A curve that missed 1 here would leave an eased action short of its target.
        EXPECT_NEAR(curve(1.f), 1.f, 1e-6f);
    }
}

TEST_F(ActionTest, EaseWrappersShapeTheInnerActionAndEndOnItsValue) {
    Node* n = node();
    n->runAction(EaseIn::create(ScaleTo::create(1.f, 2.f), 2.f));
    frames(15);
    // At half time the curve gives 0.5² = 0.25, so the scale from 1 to 2 stands at 1.25 instead of
    // the linear 1.5.
    EXPECT_NEAR(n->getScale(), 1.25f, 1e-4);
    frames(15);
    EXPECT_FLOAT_EQ(n->getScale(), 2.f);

    // The level's shake: 5 x (scale to 1.15 easing in, back to 1.0 easing out), 2 s in all.
    Node* actor = node();
    // The shake starts from a scale other than 1 to show that it ends on the absolute value 1.0
    // and does not return to where it began.
    actor->setScale(0.8f);
    auto* shake = Repeat::create(Sequence::create(EaseIn::create(ScaleTo::create(0.2f, 1.15f), 2.f),
                                                  EaseOut::create(ScaleTo::create(0.2f, 1.f), 2.f)),
                                 5);
    actor->runAction(shake);
    frames(6);
    EXPECT_FLOAT_EQ(actor->getScale(), 1.15f);
    // One round takes 12 frames and five take 60. After 6 + 53 = 59 frames the shake must still
    // run, and the next frame must end it.
    frames(53);
    EXPECT_EQ(actor->getNumberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(actor->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(actor->getScale(), 1.f);

    // Overshooting curves clamp opacity instead of wrapping around.
    Node* faded = node();
    faded->setOpacity(0);
    faded->runAction(EaseElasticOut::create(FadeTo::create(1.f, 255), 0.3f));
    frames(5);  // t = 0.167: the curve is above 1
    // The curve is at about 1.296 here, so the unclamped opacity would be near 330, which wraps to
    // 74 in a byte.
    EXPECT_EQ(faded->getOpacity(), 255);

    LogCapture log;
    // Wrapping a null action creates nothing: each factory logs once and returns null.
    EXPECT_EQ(EaseIn::create(nullptr, 2.f), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(log.assertionCount(), 2u);
}

TEST_F(ActionTest, RepeatForeverCarriesLeftoverTimeSoRoundsDoNotDrift) {
    Node* n = node();
    int rounds = 0;
    // One round lasts 3 frames, so 300 frames make exactly 100 rounds. Neither 0.1 s nor 1/30 s is
    // exact in binary, so dropping the remainder at each round's end could slowly lose rounds.
    n->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++rounds; }))));
    frames(300);
    EXPECT_EQ(rounds, 100);
    n->runAction(RepeatForever::create(RotateBy::create(1.f, 360.f)));
    frames(45);
    // 45 frames are one and a half turns, 540 degrees. The rotation may keep growing over the
    // rounds, so whole turns are removed before comparing.
    EXPECT_NEAR(std::fmod(n->getRotation(), 360.f), 180.f, 1e-2);
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
}

TEST_F(ActionTest, ActionsPauseWithTheirNodeAndWaitForAnOffStageNode) {
    Node* n = node();
    uint64_t doneAt = 0;
    n->runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([&] { doneAt = frame(); })));
    frames(10);
    n->pause();
    frames(100);
    n->resume();
    frames(30);
    // 10 frames before the pause, 100 during it and the remaining 20 of the one-second delay make
    // 130.
    EXPECT_EQ(doneAt, 130u);

    auto* offStage = Node::create();
    // Keeps the node alive across frames while it has no parent. The reference is given back only
    // after addChild, when the scene holds the node.
    offStage->retain();
    offStage->runAction(ScaleTo::create(0.1f, 3.f));
    frames(10);
    // The ten frames off stage do not count: the scale has not moved, and the full 3 frames of the
    // action are still to come once the node is added.
    EXPECT_EQ(offStage->getScale(), 1.f);
    m_scene->addChild(offStage);
    offStage->release();
    frames(3);
    EXPECT_FLOAT_EQ(offStage->getScale(), 3.f);
}

TEST_F(ActionTest, ActionsThatStopOrRemoveTheirOwnNode) {
    // A call that stops every action of its node: the rest of the sequence never runs.
    Node* n = node();
    bool after = false;
    // The running sequence is stopped from inside its own first step, so it has to survive that
    // call and then go no further.
    n->runAction(Sequence::create(CallFunc::create([n] { n->stopAllActions(); }),
                                  CallFunc::create([&] { after = true; })));
    frames(2);
    EXPECT_FALSE(after);

    // RemoveSelf takes the node off the stage and destroys it; the sequence goes no further.
    bool afterRemoval = false;
    Node* doomed = node();
    doomed->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(),
                                       CallFunc::create([&] { afterRemoval = true; })));
    // The delay ends after 3 frames, so removal has happened by now. Of the two nodes on the scene
    // only n is left.
    frames(5);
    EXPECT_EQ(m_scene->getChildrenCount(), 1u);
    EXPECT_FALSE(afterRemoval);

    // Tags, and stopping one action while it runs.
    auto* tagged = DelayTime::create(5.f);
    tagged->setTag(42);
    n->runAction(tagged);
    n->runAction(DelayTime::create(5.f));
    EXPECT_EQ(n->getActionByTag(42), tagged);
    n->stopActionByTag(42);
    EXPECT_EQ(n->getActionByTag(42), nullptr);
    // Stopping by tag takes just the tagged delay; the untagged one started beside it keeps
    // running.
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);

    // An action already running is refused.
    auto* running = DelayTime::create(5.f);
    n->runAction(running);
    // Created after the first, valid start, so the single entry counted comes from the attempt to
    // run the same action on a second node.
    LogCapture log;
    node()->runAction(running);
    EXPECT_EQ(log.assertionCount(), 1u);
}
