// Animation tracks in virtual time: replacement, queueing with delays, loops, completion, events, time
// scale, clearing, and listeners that change the state while they run.
#include "engine/skeleton/AnimationState.h"

#include "engine/base/Log.h"
#include "engine/skeleton/Skeleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkeletonFixture.h"

namespace {

using namespace eng::skel;

constexpr float kFrame = 1.f / 30.f;

// Records every notice of the state as a line, with the frame it happened in.
class Tracks : public ::testing::Test {
protected:
    Tracks() : m_data(skeltest::heroData()), m_skeleton(m_data), m_state(m_data) {
        m_state.setCompleteListener([this](TrackEntry& e, int loops) {
            note("complete " + std::to_string(e.getTrackIndex()) + " " + e.getAnimation().getName() + " " +
                 std::to_string(loops));
        });
        m_state.setEndListener([this](TrackEntry& e) {
            note("end " + std::to_string(e.getTrackIndex()) + " " + e.getAnimation().getName());
        });
        m_state.setEventListener([this](TrackEntry& e, const SkeletonEvent& ev) {
            note("event " + std::to_string(e.getTrackIndex()) + " " + ev.getName() + " " +
                 std::to_string(ev.getIntValue()) + " " + std::to_string(ev.getFloatValue()).substr(0, 3) +
                 " '" + ev.getStringValue() + "'");
        });
    }

    void note(const std::string& line) {
        // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + std::string.
        std::string entry = "f";
        entry += std::to_string(m_frame);
        entry += ' ';
        entry += line;
        m_log.push_back(std::move(entry));
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ++m_frame;
            m_state.update(kFrame);
            m_state.apply(m_skeleton);
        }
    }

    std::vector<std::string> take() { return std::exchange(m_log, {}); }

    std::shared_ptr<SkeletonData> m_data;
    Skeleton m_skeleton;
    AnimationState m_state;
    std::vector<std::string> m_log;
    int m_frame = 0;
};

using Lines = std::vector<std::string>;

TEST_F(Tracks, LoopingFiresEventsAndCompletesEachPass) {
    TrackEntry* e = m_state.setAnimation(0, "idle", true);
    ASSERT_TRUE(e);
    frames(61);  // a little over two passes of 1 s
    EXPECT_EQ(take(), (Lines{"f15 event 0 p-1 1 0.0 'voice'", "f30 event 0 loop-end 3 0.5 ''",
                             "f30 complete 0 idle 1", "f45 event 0 p-1 1 0.0 'voice'",
                             "f60 event 0 loop-end 3 0.5 ''", "f60 complete 0 idle 2"}));
    EXPECT_EQ(e->getLoopCount(), 2);
    EXPECT_NEAR(m_skeleton.findBone("body")->getRotation(), 2.f, 0.01f);  // 1/30 s into the third pass
}

TEST_F(Tracks, NonLoopingCompletesOnceAndHoldsItsLastPose) {
    int completions = 0;
    TrackEntry* e = m_state.setAnimation(0, "jump", false);
    e->setCompleteListener([&](int track, int loops) {
        EXPECT_EQ(track, 0);
        EXPECT_EQ(loops, 1);
        ++completions;
    });
    frames(29);
    EXPECT_EQ(completions, 0);
    frames(31);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(m_state.getCurrent(0), e);
    EXPECT_FLOAT_EQ(m_skeleton.findBone("root")->getY(), 0.f);
    EXPECT_FLOAT_EQ(m_skeleton.findBone("arm")->getScaleX(), 4.f);
}

TEST_F(Tracks, ZeroDurationEntryCompletesOnce) {
    // Keyed only at time 0, as a held pose is; the event there fires once, before the completion.
    Animation pose;
    pose.name = "pose";
    pose.events.push_back(m_data->findAnimation("idle")->events.front());
    pose.events.back().time = 0.f;
    pose.events.back().animationName = &pose.name;
    for (const bool followed : {false, true}) {
        m_state.clearTracks();
        take();
        m_frame = 0;
        TrackEntry* e = m_state.setAnimation(0, pose, false);
        if (followed) m_state.addAnimation(0, "jump", false, 0.f);
        frames(20);
        Lines expected{"f1 event 0 p-1 1 0.0 'voice'", "f1 complete 0 pose 1"};
        if (followed) expected.push_back("f1 end 0 pose");
        EXPECT_EQ(take(), expected) << "followed " << followed;
        EXPECT_EQ(m_state.getCurrent(0) == e, !followed);
    }
    m_state.clearTracks();  // before `pose` goes
}

TEST_F(Tracks, SettingReplacesAtOnceAndDropsTheQueue) {
    m_state.setAnimation(0, "idle", true);
    TrackEntry* queued = m_state.addAnimation(0, "blink", false, 0.f);
    queued->setEndListener([&](int) { ADD_FAILURE() << "a never-started entry does not end"; });
    frames(10);
    TrackEntry* jump = m_state.setAnimation(0, "jump", false);
    EXPECT_EQ(take(), (Lines{"f10 end 0 idle"}));
    EXPECT_EQ(m_state.getCurrent(0), jump);
    EXPECT_EQ(jump->getTrackTime(), 0.0);
    frames(40);
    EXPECT_EQ(take(), (Lines{"f40 complete 0 jump 1"}));
    EXPECT_EQ(m_state.getCurrent(0), jump);
}

TEST_F(Tracks, QueuedEntriesStartAfterTheirPredecessor) {
    struct Case {
        bool firstLoops;
        int playedFrames;  // frames the first entry plays before the second is queued
        float delay;
        int expectedStartFrame;  // frame in which the queued entry takes over
        double switchTime;       // the first entry's track time at the switch
        int firstCompletions;    // completions of the first entry before it ends
    };
    const Case cases[] = {
        {false, 0, 0.f, 18, 0.6, 1},    // blink lasts 0.6 s = 18 frames
        {false, 0, -0.2f, 12, 0.4, 0},  // starts 0.2 s before the end
        {false, 0, 0.3f, 9, 0.3, 0},    // after 0.3 s of the first
        {true, 0, 0.f, 18, 0.6, 1},     // a looping first entry gives way after its first pass
        {true, 40, 0.f, 54, 1.8, 3},    // ... or after the pass under way when queued
    };
    for (const Case& c : cases) {
        m_state.clearTracks();
        take();
        m_frame = 0;
        m_state.setAnimation(0, "blink", c.firstLoops);
        frames(c.playedFrames);
        TrackEntry* next = m_state.addAnimation(0, "idle", true, c.delay);
        int started = -1;
        for (int f = c.playedFrames + 1; f <= 80 && started < 0; ++f) {
            frames(1);
            if (m_state.getCurrent(0) == next) started = f;
        }
        SCOPED_TRACE(::testing::Message()
                     << "delay " << c.delay << " loop " << c.firstLoops << " played " << c.playedFrames);
        EXPECT_EQ(started, c.expectedStartFrame);
        // The time left over in the switching frame carries into the new entry.
        EXPECT_NEAR(next->getTrackTime(), started * kFrame - c.switchTime, 1e-4);
        // The first entry completes every pass it finishes before the switch, then ends.
        Lines firstNotices;
        for (const std::string& line : take()) {
            if (line.find(" blink") != std::string::npos) firstNotices.push_back(line);
        }
        std::string endLine = "f";
        endLine += std::to_string(started);
        endLine += " end 0 blink";
        ASSERT_FALSE(firstNotices.empty());
        EXPECT_EQ(firstNotices.size(), static_cast<size_t>(c.firstCompletions) + 1);
        EXPECT_EQ(firstNotices.back(), endLine);
    }
}

TEST_F(Tracks, AddingToAnEmptyTrackWaitsForTheDelay) {
    TrackEntry* e = m_state.addAnimation(1, "jump", false, 0.5f);
    ASSERT_TRUE(e);
    frames(14);
    EXPECT_FALSE(e->hasStarted());
    EXPECT_FLOAT_EQ(m_skeleton.findBone("root")->getY(), 0.f);
    frames(2);
    EXPECT_TRUE(e->hasStarted());
    EXPECT_NEAR(e->getTrackTime(), 16 * kFrame - 0.5, 1e-4);
    EXPECT_NEAR(m_skeleton.findBone("root")->getY(), 100.f * 0.0333f / 0.5f, 0.5f);
}

TEST_F(Tracks, TimeScaleZeroFreezesPoseAndEvents) {
    TrackEntry* e = m_state.setAnimation(0, "idle", true);
    frames(10);
    const float rotation = m_skeleton.findBone("body")->getRotation();
    m_state.setTimeScale(0.f);
    frames(300);
    EXPECT_TRUE(take().empty());
    EXPECT_FLOAT_EQ(m_skeleton.findBone("body")->getRotation(), rotation);
    m_state.setTimeScale(1.f);
    frames(5);
    EXPECT_EQ(take(), (Lines{"f315 event 0 p-1 1 0.0 'voice'"}));
    e->setTimeScale(2.f);  // an entry's own scale multiplies the state's
    frames(8);
    EXPECT_EQ(take(), (Lines{"f323 event 0 loop-end 3 0.5 ''", "f323 complete 0 idle 1"}));
}

TEST_F(Tracks, ClearingEndsEveryTrack) {
    m_state.setAnimation(0, "idle", true);
    m_state.setAnimation(2, "blink", true);
    frames(1);
    m_state.clearTracks();
    EXPECT_EQ(take(), (Lines{"f1 end 0 idle", "f1 end 2 blink"}));
    EXPECT_EQ(m_state.getCurrent(0), nullptr);
    frames(60);
    EXPECT_TRUE(take().empty());
}

TEST_F(Tracks, ListenersMayChangeTheStateWhileTheyRun) {
    // A completion that sets a new animation, and an event listener that clears everything.
    TrackEntry* jump = m_state.setAnimation(0, "jump", false);
    jump->setCompleteListener([this](int track, int) { m_state.setAnimation(track, "idle", false); });
    frames(30);
    EXPECT_EQ(take(), (Lines{"f30 complete 0 jump 1", "f30 end 0 jump"}));
    ASSERT_EQ(m_state.getCurrent(0)->getAnimation().getName(), "idle");
    m_state.getCurrent(0)->setEventListener([this](int, const SkeletonEvent&) { m_state.clearTracks(); });
    frames(15);
    EXPECT_EQ(take(), (Lines{"f45 event 0 p-1 1 0.0 'voice'", "f45 end 0 idle"}));
    EXPECT_EQ(m_state.getCurrent(0), nullptr);
}

TEST_F(Tracks, RefusesUnknownNamesAndTracks) {
    eng::LogCapture log;
    EXPECT_EQ(m_state.setAnimation(0, "NO LOCA", false), nullptr);
    EXPECT_EQ(m_state.addAnimation(0, "NO LOCA", true, 0.f), nullptr);
    EXPECT_EQ(m_state.setAnimation(-1, "idle", false), nullptr);
    EXPECT_EQ(m_state.setAnimation(1 << 30, "idle", false), nullptr);
    EXPECT_EQ(log.count("unknown animation 'NO LOCA'"), 2u);
    EXPECT_EQ(log.count("out of range"), 2u);
    // A huge step over a looping animation reports a bounded number of passes.
    m_state.setAnimation(0, "idle", true);
    m_state.update(1e9f);
    EXPECT_LE(take().size(), 400u);
}

}  // namespace
