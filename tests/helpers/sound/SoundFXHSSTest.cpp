// The sound manager over the real kit: handles, tables, the sound switch, music, failures, threads.
#include "ManagerFixture.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/base/Log.h"

namespace sound::test {
namespace {

using tovo::test::tones::pitch;
using tovo::test::tones::rms;
using tovo::test::tones::soundingSpan;

// Offline check of one effect from start to natural end. The test moves output time on with
// advance and then measures the captured samples, so the limits are exact positions in the output
// and not wall-clock guesses.
TEST_F(ManagerTest, AnEffectPlaysFromItsFileAndLeavesTheTablesWhenItEnds) {
    const int handle = manager().playFX("beep", false, false);
    EXPECT_EQ(handle, 1);
    EXPECT_TRUE(manager().isSounding(handle));
    const auto plays = traced("sound.play", "handle", "1");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_NE(plays[0].find("\"name\":\"res/sounds/beep.ogg\""), std::string::npos);
    EXPECT_NE(plays[0].find("\"loop\":false"), std::string::npos);
    EXPECT_NE(plays[0].find("\"music\":false"), std::string::npos);

    advance(0.5);
    EXPECT_FALSE(manager().isSounding(handle));  // without any call by the game
    EXPECT_EQ(tracedForHandle("sound.end", handle), 1u);
    EXPECT_EQ(tracedForHandle("sound.stop", handle), 0u);
    const tovo::test::tones::Samples out = samples();
    const tovo::test::tones::Span span = soundingSpan(out);
    EXPECT_LE(span.begin, 2u);
    // The end may miss 0.2 s by 5 ms of samples at most. The pitch and level windows below run
    // from 0.02 to 0.18 s, which keeps the beep's onset and tail out of the measurement.
    EXPECT_NEAR(static_cast<double>(span.end), at(0.2), 0.005 * kRate);
    EXPECT_NEAR(pitch(out, at(0.02), at(0.18), kRate), 440.0, 3.0);
    // A sine with a peak of 0.4 has an RMS of 0.4 / √2, about 0.283, so this shows the effect is
    // mixed at its own level.
    EXPECT_NEAR(rms(out, at(0.02), at(0.18)), 0.4 / std::sqrt(2.0), 0.02);

    // Names may hold folders; handles count up and are never reused.
    EXPECT_EQ(manager().playFX("voice/en/hello", false, false), 2);
    EXPECT_EQ(traced("sound.play", "name", "\"res/sounds/voice/en/hello.ogg\"").size(), 1u);
}

// Mixes the two ways a sound can finish: every third one is stopped by hand, the rest run out
// during the 0.25 s step, which outlasts the 0.2 s beep. The bound of two holds on every round, so
// finished sounds may wait for a later play but can't pile up.
TEST_F(ManagerTest, KitSoundsAreFreedOnceTheirChannelsHaveStopped) {
    for (int i = 0; i < 40; ++i) {
        int handle = manager().playFX(i % 2 ? "beep" : "tick", false, false);
        ASSERT_NE(handle, 0);
        if (i % 3 == 0) manager().stopFX(&handle);
        advance(0.25);
        EXPECT_LE(manager().getSpeaker()->getSoundCount(), 2u) << i;
    }
    // One more play sweeps out what the loop left behind. Its own stop must then bring the count
    // to zero without another play.
    int last = manager().playFX("hum", true, false);
    manager().stopFX(&last);
    EXPECT_EQ(manager().getSpeaker()->getSoundCount(), 0u);
    EXPECT_EQ(manager().getSoundingCount(), 0u);
}

TEST_F(ManagerTest, TwoPlaysOfOneNameAreStoppedApart) {
    int first = manager().playFX("hum", true, false);
    int second = manager().playFX("hum", true, false);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    advance(0.5);
    // stopFX zeroes the variable it is given, so the handle is copied first for the checks that
    // follow.
    const int stopped = first;
    manager().stopFX(&first);
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(manager().isSounding(stopped));
    EXPECT_TRUE(manager().isSounding(second));
    EXPECT_EQ(tracedForHandle("sound.stop", stopped), 1u);
    EXPECT_EQ(tracedForHandle("sound.end", stopped), 0u);  // the stop's own notification stops nothing more

    advance(1.5);  // a looping sound keeps its handle however long it plays
    EXPECT_TRUE(manager().isSounding(second));
    const tovo::test::tones::Samples out = samples();
    // The stop falls at 0.5 s and the output ends at 2.0 s. Each window starts 0.1 s after a
    // change, so neither mixes the two states.
    const double both = rms(out, at(0.1), at(0.5));
    const double one = rms(out, at(0.6), at(2.0));
    // Two channels in phase, then one; the master bus's limiter trims the peaks of the sum a little.
    EXPECT_GT(both, 1.75 * one);
    EXPECT_LE(both, 2 * one);
    EXPECT_NEAR(one, 0.4 / std::sqrt(2.0), 0.02);
}

TEST_F(ManagerTest, StoppingAHandleThatIsNotSoundingOnlyClearsTheVariable) {
    int ended = manager().playFX("tick", false, false);
    advance(0.1);
    // Taken after the tick has ended and before the loop, so any stop record added by the three
    // cases shows up as a difference.
    const size_t stopsBefore = traced("sound.stop").size();
    struct Case {
        const char* what;
        int handle;
    };
    const Case cases[] = {{"zero", 0}, {"a one-shot that has ended", ended}, {"never given out", 999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int variable = c.handle;
        manager().stopFX(&variable);
        EXPECT_EQ(variable, 0);
    }
    EXPECT_EQ(traced("sound.stop").size(), stopsBefore);
    // Opened after the loop so that it counts only the null call.
    eng::LogCapture log;
    manager().stopFX(nullptr);  // a broken call: the assertion line, nothing else
    EXPECT_EQ(log.assertionCount(), 1u);
}

TEST_F(ManagerTest, ASecondMusicPlaysBesideTheFirstAndStopMusicStopsTheLastOnly) {
    const int first = manager().playMusic("theme", true);
    const int second = manager().playMusic("theme", true);
    EXPECT_EQ(traced("sound.play", "music", "true").size(), 2u);
    EXPECT_EQ(traced("sound.play", "name", "\"res/music/theme.ogg\"").size(), 2u);
    advance(0.2);
    EXPECT_TRUE(manager().isSounding(first));
    EXPECT_TRUE(manager().isSounding(second));
    manager().stopMusic();
    EXPECT_TRUE(manager().isSounding(first));
    EXPECT_FALSE(manager().isSounding(second));
    const size_t stops = traced("sound.stop").size();
    // The manager doesn't fall back to the earlier music: once the last one is stopped, a second
    // call records no stop and the first keeps sounding.
    manager().stopMusic();
    EXPECT_EQ(traced("sound.stop").size(), stops);
    EXPECT_TRUE(manager().isSounding(first));
}

// Covers three kinds of refusal: a file that can't be used, a null name and a full set of
// channels. Each must return 0 and leave no play record, and the file cases log exactly one line.
TEST_F(ManagerTest, WhatCannotPlayReturnsZeroAndRecordsNothing) {
    struct Case {
        const char* what;
        const char* name;
        size_t logLines;
    };
    const Case cases[] = {{"a missing file", "nothing-here", 1}, {"a file that is not Vorbis", "broken", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::LogCapture log;
        EXPECT_EQ(manager().playFX(c.name, false, false), 0);
        EXPECT_EQ(log.lines().size(), c.logLines);
        EXPECT_EQ(manager().getSoundingCount(), 0u);
    }
    {
        eng::LogCapture log;
        EXPECT_EQ(manager().playFX(nullptr, false, false), 0);  // a broken call: the assertion line
        EXPECT_EQ(log.assertionCount(), 1u);
    }
    EXPECT_TRUE(traced("sound.play").empty());

    // Looping sounds never end by themselves, so each keeps its channel and the loop fills them
    // all. Handles start at 1 here, which shows that the failed plays above used up no numbers.
    for (int i = 0; i < hss::Speaker::kChannelCount; ++i)
        ASSERT_EQ(manager().playFX("hum", true, false), i + 1);
    EXPECT_EQ(manager().playFX("beep", false, false), 0);  // no free channel
    EXPECT_EQ(manager().getSoundingCount(), 128u);
    EXPECT_EQ(traced("sound.play").size(), 128u);
    EXPECT_EQ(manager().getSpeaker()->getSoundCount(), 128u);  // the refused sound is not kept
    int handle = 7;
    manager().stopFX(&handle);
    // Stopping 7 frees one channel, but the next handle is 129: neither the freed number is reused
    // nor a number spent on the refused beep.
    EXPECT_EQ(manager().playFX("beep", false, false), 129);
}

TEST_F(ManagerTest, TheSoundSwitchIsPersistedAndRefusesPlaysWithoutReadingFiles) {
    EXPECT_TRUE(manager().isSfxEnabled());  // a fresh install
    manager().setSfxEnabled(false);
    // The default passed here is true, so false can only come from a stored value.
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey("SOUND_ENABLED", true));
    EXPECT_FALSE(manager().isSfxEnabled());
    {
        eng::LogCapture log;
        EXPECT_EQ(manager().playFX("nothing-here", false, false), 0);  // a read would log the missing file
        EXPECT_EQ(manager().playMusic("theme", true), 0);
        EXPECT_EQ(manager().playFX("beep", false, false), 0);
        EXPECT_TRUE(log.lines().empty());
    }
    EXPECT_FALSE(traced("sound.suspend").empty());
    manager().setSfxEnabled(true);
    // Handle 1 shows that the three refused plays took no numbers.
    EXPECT_EQ(manager().playFX("beep", false, false), 1);
    advance(0.1);
    EXPECT_GT(rms(samples(), 0, at(0.1)), 0.2);

    eng::UserDefault::getInstance()->setBoolForKey("SOUND_ENABLED", false);  // read on every call
    EXPECT_FALSE(manager().isSfxEnabled());
}

// The setting is written before the first manager() call in the test. No resume is recorded at the
// start, and unmute alone, without setSfxEnabled, is enough for plays to be accepted.
TEST_F(ManagerTest, AManagerMadeWithTheSwitchOffStartsMuted) {
    eng::UserDefault::getInstance()->setBoolForKey("SOUND_ENABLED", false);
    EXPECT_EQ(manager().playFX("beep", false, false), 0);
    EXPECT_TRUE(traced("sound.resume").empty());
    manager().unmute();
    EXPECT_EQ(manager().playFX("beep", false, false), 1);
}

// The steps give this output: sound to 0.2 s, silence to 0.5, sound to 0.7, silence to 1.3, sound
// to 1.5. The second silence spans two advances of 0.3 s with a suspend and resume between them,
// so a resume that ignored the mute would be heard from 1.0 s on.
TEST_F(ManagerTest, BackgroundAndMuteHaltTheOutputWithSoundsKeptInPlace) {
    const int hum = manager().playFX("hum", true, false);
    advance(0.2);
    manager().suspend();  // the app goes to the background
    advance(0.3);
    manager().resume();
    advance(0.2);
    manager().mute();
    advance(0.3);
    manager().suspend();  // a background round trip while muted stays silent
    manager().resume();
    advance(0.3);
    manager().unmute();
    advance(0.2);

    EXPECT_TRUE(manager().isSounding(hum));
    const tovo::test::tones::Samples out = samples();
    const double playing = 0.4 / std::sqrt(2.0);
    EXPECT_NEAR(rms(out, 0, at(0.2)), playing, 0.02);
    EXPECT_LT(rms(out, at(0.2) + 1, at(0.5)), 0.001);
    EXPECT_NEAR(rms(out, at(0.5), at(0.7)), playing, 0.02);
    EXPECT_LT(rms(out, at(0.7) + 1, at(1.3)), 0.001);
    EXPECT_NEAR(rms(out, at(1.3), at(1.5)), playing, 0.02);
    // Suspend, mute and the suspend while muted make three. The resume while muted leaves no
    // record, which is why the resumes also come to three.
    EXPECT_EQ(traced("sound.suspend").size(), 3u);
    EXPECT_EQ(traced("sound.resume").size(), 3u);  // creation, the first return, unmute
}

TEST_F(ManagerTest, WithoutASpeakerNothingPlaysAndNothingBreaks) {
    // The folder doesn't exist, so the capture file can't be opened and the manager is left with a
    // null speaker.
    useOutput(hss::OutputSettings{hss::OutputKind::Capture, m_dir.file("no/such/dir/out.wav"), false});
    eng::LogCapture log;
    SoundFX_HSS& broken = manager();
    EXPECT_EQ(broken.getSpeaker(), nullptr);
    EXPECT_TRUE(log.contains("no sound will play"));
    // The warning from creation is dropped here, so the later check proves that the calls below
    // log nothing themselves.
    log.clear();
    EXPECT_EQ(broken.playFX("beep", false, false), 0);
    EXPECT_EQ(broken.playMusic("theme", true), 0);
    int handle = 3;
    broken.stopFX(&handle);
    EXPECT_EQ(handle, 0);
    broken.stopMusic();
    broken.suspend();
    broken.resume();
    broken.setSfxEnabled(false);
    broken.setSfxEnabled(true);
    EXPECT_TRUE(log.lines().empty());
    for (const char* kind : {"sound.play", "sound.stop", "sound.end", "sound.suspend", "sound.resume"})
        EXPECT_TRUE(traced(kind).empty()) << kind;
}

// A stop requested on the main thread while the audio thread is inside a stop notification must still
// stop its own channel: the notification's mark belongs to the audio thread only.
class HoldingManager : public SoundFX_HSS {
public:
    // A natural end reaches this override on the audio thread, which makes it the place to hold
    // that thread inside its notification. Calls from the main thread fail the first test and go
    // straight to the base class, so the main thread can't block itself here.
    void stopFX(int* handle) override {
        if (std::this_thread::get_id() != m_main && handle != nullptr && *handle == holdOn) {
            std::unique_lock lock(m_mutex);
            m_audioInside = true;
            m_changed.notify_all();
            // Both waits give up after five seconds, so a notification that never comes fails the
            // test's checks instead of hanging the run.
            m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_mainStopping; });
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(250));  // the main thread reaches its stop
        }
        SoundFX_HSS::stopFX(handle);
    }
    // Returns once the audio thread is held, and releases it at the same time. The caller must
    // request its stop right away, within the 250 ms the audio thread still sleeps, or the two no
    // longer overlap.
    void waitUntilAudioInside() {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_audioInside; });
        m_mainStopping = true;
        m_changed.notify_all();
    }
    // Handles count up from 1, so -1 holds nothing until the test picks one.
    int holdOn = -1;

private:
    // Set by the constructing thread, so the manager must be created on the thread that will later
    // request the stop.
    const std::thread::id m_main = std::this_thread::get_id();
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_audioInside = false;
    bool m_mainStopping = false;
};

TEST_F(ManagerTest, AMainThreadStopDuringAnAudioThreadNotificationStillStops) {
    HoldingManager& holding = create<HoldingManager>();
    const int ending = holding.playFX("beep", false, false);
    int looping = holding.playFX("hum", true, false);
    const int loopingHandle = looping;
    // Must be set before the thread below starts: it is a plain int, and starting the thread is
    // what makes the value visible there.
    holding.holdOn = ending;
    std::thread frames([this] { advance(0.4); });  // the beep ends at 0.2 s on the audio thread
    holding.waitUntilAudioInside();
    holding.stopFX(&looping);
    // Joined before the next advance so that two threads never move the output on at once.
    frames.join();
    advance(0.3);

    EXPECT_EQ(holding.getSoundingCount(), 0u);
    EXPECT_EQ(tracedForHandle("sound.end", ending), 1u);
    EXPECT_EQ(tracedForHandle("sound.stop", loopingHandle), 1u);
    const tovo::test::tones::Samples out = samples();
    // The window covers just the final advance of 0.3 s, made after both the stop and the join.
    // The handle tables alone could look right while the channel played on.
    EXPECT_LT(rms(out, out.size() - at(0.3), out.size()), 0.001);  // the looping channel really stopped
}

}  // namespace
}  // namespace sound::test
