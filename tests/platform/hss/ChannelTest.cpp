// Channels: natural ends and stops with their notifications, loops, pauses, the 128-channel limit.
#include "KitFixture.h"

#include "engine/base/Log.h"

namespace hss::test {
namespace {

// The 0.1 s tone runs out within the 0.3 s that are played, without a call to stop().
TEST_F(KitTest, ANaturalEndIsNotifiedOnceOnTheAudioThreadThenTheChannelIsFree) {
    Sound* sound = load(tone(0.1));
    RecordingListener listener;
    // Only the address of `tag` matters: it has to come back unchanged as the listener's user
    // data.
    int tag = 0;
    sound->addListener(&listener, kEventChannelStopped, &tag);
    Channel* channel = play(sound);
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->isPlaying());
    advance(0.3);

    const auto stops = listener.heard(kEventChannelStopped);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].channel, channel);
    EXPECT_EQ(stops[0].sound, sound);  // the channel still names its sound during the notification
    EXPECT_EQ(stops[0].userData, &tag);
    // The end is noticed while the sound is being mixed, so a listener must expect to be called on
    // a thread other than the one that started the channel.
    EXPECT_NE(stops[0].thread, std::this_thread::get_id());
    EXPECT_EQ(channel->getSound(), nullptr);
    EXPECT_FALSE(channel->isPlaying());
    channel->stop();  // a free channel: nothing more to tell
    EXPECT_EQ(listener.heard(kEventChannelStopped).size(), 1u);
}

TEST_F(KitTest, StopNotifiesOnTheCallingThreadBeforeItReturns) {
    struct StopWatcher : SoundListener {
        void onChannelStopPlaying(Channel* channel, void*) override {
            thread = std::this_thread::get_id();
            sound = channel->getSound();
            // The channel still has its sound at this point, so the nested stop() has to see that
            // a stop is under way; otherwise it would notify again and recurse without end.
            channel->stop();  // stopping again from inside the notification does nothing
            ++count;
        }
        std::thread::id thread;
        Sound* sound = nullptr;
        int count = 0;
    } watcher;
    Sound* sound = load(tone(1.0));
    sound->addListener(&watcher, kEventChannelStopped, nullptr);
    Channel* channel = play(sound);
    advance(0.1);
    channel->stop();
    EXPECT_EQ(watcher.count, 1);
    EXPECT_EQ(watcher.thread, std::this_thread::get_id());
    EXPECT_EQ(watcher.sound, sound);
    EXPECT_EQ(channel->getSound(), nullptr);
    advance(0.2);
    EXPECT_EQ(watcher.count, 1);
    // The sound ends on the exact sample of the stop, and the 0.2 s played afterwards add nothing
    // to it.
    EXPECT_EQ(tones::soundingSpan(samples()).end, at(0.1));
}

TEST_F(KitTest, ALoopingChannelNeverStopsByItselfAndLoopsWithoutGaps) {
    // 0.25 s at 660 Hz are 165 whole cycles, so the end of a pass joins its beginning and a gap or
    // jump at the seam would come from the looping.
    Sound* sound = load(tone(0.25, 660.0));
    RecordingListener listener;
    sound->addListener(&listener, kEventChannelStopped | kEventChannelLooped, nullptr);
    // The channel starts paused so that the loop is set before the first sample is played.
    Channel* channel = m_speaker->playSound(sound, kPlayAnyFreeChannel | kPlayPaused);
    channel->setLoop(true);
    EXPECT_TRUE(channel->getLoop());
    channel->unpause();
    advance(1.1);

    EXPECT_TRUE(channel->isPlaying());
    EXPECT_TRUE(listener.heard(kEventChannelStopped).empty());
    // 1.1 s / 0.25 s = 4.4 passes: the sound has wrapped four times and is in its fifth pass.
    EXPECT_EQ(listener.heard(kEventChannelLooped).size(), 4u);
    const tones::Samples out = samples();
    EXPECT_EQ(out.size(), at(1.1));
    EXPECT_LE(tones::longestQuietRun(out, 0, out.size()), 4u);
    EXPECT_NEAR(tones::pitch(out, 0, out.size(), kRate), 660.0, 2.0);

    // The fifth pass runs from 1.0 s to 1.25 s. The loop is switched off at 1.1 s, so the sound
    // has to end at 1.25 s, inside the 0.3 s played next.
    channel->setLoop(false);  // plays to the end of the current pass, then stops
    advance(0.3);
    EXPECT_EQ(listener.heard(kEventChannelStopped).size(), 1u);
    EXPECT_NEAR(static_cast<double>(tones::soundingSpan(samples()).end), at(1.25), 0.005 * kRate);
}

TEST_F(KitTest, PausedChannelsHoldTheirPlace) {
    Sound* sound = load(tone(0.3));
    Channel* channel = play(sound);
    advance(0.1);
    channel->pause();
    EXPECT_TRUE(channel->isPaused());
    advance(0.5);
    channel->unpause();
    advance(0.5);
    const tones::Samples out = samples();
    // The silence is measured from 0.11 s, which leaves 10 ms after the pause at 0.1 s out of the
    // check.
    EXPECT_LE(tones::rms(out, at(0.11), at(0.6)), 0.001);
    // 0.1 s played, 0.5 s paused and the remaining 0.2 s of the tone make 0.8 s. Had the place
    // moved on during the pause, the tone would have been over before the channel was resumed.
    EXPECT_NEAR(static_cast<double>(tones::soundingSpan(out).end), at(0.8), 0.005 * kRate);
}

TEST_F(KitTest, OneHundredTwentyEightChannelsThenNoneUntilOneIsFree) {
    const std::string bytes = tones::encodeTone(tone(0.2));
    std::vector<Channel*> channels;
    for (int i = 0; i < Speaker::kChannelCount; ++i) {
        Sound* sound = m_speaker->createSound(bytes.data(), kMemoryCopy, bytes.size());
        // Paused channels stay taken however long the loop needs, so the limit is reached for
        // certain.
        channels.push_back(m_speaker->playSound(sound, kPlayAnyFreeChannel | kPlayPaused));
        ASSERT_NE(channels.back(), nullptr) << i;
    }
    std::sort(channels.begin(), channels.end());
    // After sorting, std::unique answers the end only when no channel was handed out twice.
    EXPECT_EQ(std::unique(channels.begin(), channels.end()), channels.end());

    Sound* extra = m_speaker->createSound(bytes.data(), kMemoryCopy, bytes.size());
    {
        eng::LogCapture log;
        EXPECT_EQ(play(extra), nullptr);
        // Running out of channels is answered with a null pointer and exactly one line in the log,
        // not with the loss of a playing sound.
        EXPECT_EQ(log.lines().size(), 1u);
    }
    channels[17]->stop();
    // Channel 17 is the only free one, so the new sound has to land there.
    EXPECT_EQ(play(extra), channels[17]);
}

TEST_F(KitTest, APlayNamingAChannelReplacesWhatPlaysThere) {
    Sound* first = load(tone(1.0));
    Sound* second = load(tone(1.0, 660.0));
    RecordingListener listener;
    first->addListener(&listener, kEventChannelStarted | kEventChannelStopped, nullptr);
    // A number in place of kPlayAnyFreeChannel picks that very channel, whether it is free or not.
    Channel* channel = m_speaker->playSound(first, 5);
    ASSERT_EQ(channel, m_speaker->getChannel(5));
    EXPECT_EQ(listener.heard(kEventChannelStarted).size(), 1u);
    EXPECT_EQ(m_speaker->playSound(second, 5), channel);
    // The listener belongs to the first sound only, so this stop is the one caused by the
    // replacement.
    EXPECT_EQ(listener.heard(kEventChannelStopped).size(), 1u);
    EXPECT_EQ(channel->getSound(), second);
    // The channels are numbered from 0 to 127; a number beyond them gives a null pointer.
    EXPECT_EQ(m_speaker->playSound(second, 200), nullptr);
}

TEST_F(KitTest, ListenersMayReleaseTheirSoundOrLeaveDuringANotification) {
    struct Releaser : SoundListener {
        explicit Releaser(Speaker& s) : speaker(s) {}
        void onChannelStopPlaying(Channel* channel, void*) override {
            // The sound is released while the speaker is still going through its listeners, so its
            // memory has to stay valid until the notification is over.
            speaker.releaseSound(channel->getSound());
        }
        Speaker& speaker;
    } releaser(*m_speaker);
    struct Leaver : SoundListener {
        void onChannelStopPlaying(Channel* channel, void*) override {
            channel->getSound()->removeListener(next);
        }
        SoundListener* next = nullptr;
    } leaver;
    RecordingListener after;
    leaver.next = &after;

    Sound* ending = load(tone(0.05));
    ending->addListener(&releaser, kEventChannelStopped, nullptr);
    Sound* stopped = load(tone(1.0));
    stopped->addListener(&leaver, kEventChannelStopped, nullptr);
    // The order matters: `leaver` is added first and removes `after` before its turn, which a walk
    // over the listeners has to survive.
    stopped->addListener(&after, kEventChannelStopped, nullptr);
    ASSERT_NE(play(ending), nullptr);
    Channel* channel = play(stopped);
    advance(0.2);
    EXPECT_EQ(m_speaker->getSoundCount(), 1u);  // released from inside its notification, freed after it
    channel->stop();
    // A listener removed during a notification is not called any more, not even in the round that
    // is already running.
    EXPECT_TRUE(after.heard(kEventChannelStopped).empty());
    m_speaker->releaseSound(stopped);
    EXPECT_EQ(m_speaker->getSoundCount(), 0u);
}

}  // namespace
}  // namespace hss::test
