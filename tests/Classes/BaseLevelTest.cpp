// The base level: the back key, the attention delay and the shake.
#include "tests/helpers/ActorLayer/ActorFixture.h"

#include "Classes/BaseLevel.h"
#include "engine/skeleton/SkeletonAnimation.h"

#include <algorithm>

namespace actortest {
namespace {

using namespace eng;
using Key = EventKeyboard::KeyCode;

// Runs BaseLevel through a subclass that counts back calls and notes the time of each attention
// callback instead of acting on them. runProbe puts such a level on a new scene, with a recording
// key handler behind the level's own. The tests then dispatch keys or advance time, and read the
// counters, the recorded keys or the node's scale.
class ProbeLevel : public BaseLevel {
public:
    ProbeLevel() : BaseLevel(LevelDesc::emptyLevel) {}
    void onBack() override { ++backs; }
    void onAttention() override { attentionTimes.push_back(Director::getInstance()->getTotalTime()); }
    int backs = 0;
    std::vector<double> attentionTimes;
};

class BaseLevelTest : public ActorTest {
protected:
    // A level on stage whose key handlers end with one that records the keys offered to it.
    ProbeLevel* runProbe() {
        auto* level = new ProbeLevel();
        EXPECT_TRUE(level->init());
        level->autorelease();
        // Added after init, so it comes behind the level's own handler and records only the keys
        // that one let through. It returns false and so claims no key itself.
        level->m_keyHandlers.push_back([this](Key code, bool released) {
            m_later.emplace_back(code, released);
            return false;
        });
        showOnNewScene(level);
        return level;
    }
    std::vector<std::pair<Key, bool>> m_later;
};

TEST_F(BaseLevelTest, TheBackKeyActsOnReleaseOnly) {
    ProbeLevel* level = runProbe();
    ASSERT_EQ(level->m_keyHandlers.size(), 2u);
    for (int i = 0; i < 5; ++i) events()->dispatchKeyEvent(Key::KEY_BACK, true);  // held: repeated presses
    EXPECT_EQ(level->backs, 0);
    events()->dispatchKeyEvent(Key::KEY_BACK, false);
    EXPECT_EQ(level->backs, 1);
    // The presses went on to the later handler; the handled release did not.
    EXPECT_EQ(m_later.size(), 5u);
    // The recorded flag means released, the reverse of the pressed argument of dispatchKeyEvent,
    // so a press is stored as false.
    EXPECT_TRUE(std::all_of(m_later.begin(), m_later.end(), [](auto& k) { return !k.second; }));

    m_later.clear();
    events()->dispatchKeyEvent(Key::KEY_SPACE, true);
    events()->dispatchKeyEvent(Key::KEY_SPACE, false);
    EXPECT_EQ(level->backs, 1);
    EXPECT_EQ(m_later, (std::vector<std::pair<Key, bool>>{{Key::KEY_SPACE, false}, {Key::KEY_SPACE, true}}));
    EXPECT_FALSE(level->onKeyEvent(Key::KEY_SPACE, true));
    EXPECT_TRUE(level->onKeyEvent(Key::KEY_ESCAPE, true)) << "the back key shares the escape key's code";
}

TEST_F(BaseLevelTest, OnlyTheLastAttentionRequestCallsBackFiveSecondsLater) {
    ProbeLevel* level = runProbe();
    const double first = now();
    level->scheduleAttentionEffect();
    seconds(2.0);
    const double second = now();
    level->scheduleAttentionEffect();
    seconds(10.0);
    ASSERT_EQ(level->attentionTimes.size(), 1u);
    EXPECT_NEAR(level->attentionTimes[0], second + 5.0, 1.0 / 30 + 1e-6);
    // The first request alone would be due at first + 5 and the second at first + 7, so a time
    // past first + 6 can only come from the second.
    EXPECT_GT(level->attentionTimes[0], first + 6.0);

    // A request after the last one has run is not cancelled by what is left of it.
    const double third = now();
    level->scheduleAttentionEffect();
    seconds(6.0);
    ASSERT_EQ(level->attentionTimes.size(), 2u);
    EXPECT_NEAR(level->attentionTimes[1], third + 5.0, 1.0 / 30 + 1e-6);
}

TEST_F(BaseLevelTest, TheShakeSwellsFiveTimesAndEndsAtFullSize) {
    ProbeLevel* level = runProbe();
    ActorDesc* actor = makeActor(nullptr);
    level->addActor(actor);
    actor->release();
    Node* node = actor->getNode();
    // Starting below full size shows that the shake ends at a scale of 1 and does not return to
    // the scale it found.
    node->setScale(0.8f);
    level->shakeActor(actor);

    float largest = 0.f;
    int swells = 0;
    bool rising = true;
    float previous = node->getScale();
    for (int frame = 0; frame < 60; ++frame) {
        frames(1);
        const float scale = node->getScale();
        largest = std::max(largest, scale);
        // A swell is counted on the first shrinking frame after a rise. Equal scales count as
        // rising, so 1.0, 1.15, 1.15, 1.1 gives one swell.
        if (rising && scale < previous) ++swells;
        rising = scale >= previous;
        previous = scale;
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "done after 2 s";
    EXPECT_FLOAT_EQ(node->getScale(), 1.f);
    EXPECT_NEAR(largest, 1.15f, 1e-3);
    EXPECT_EQ(swells, 5);

    level->shakeActor(nullptr);  // nothing to shake
}

}  // namespace
}  // namespace actortest
