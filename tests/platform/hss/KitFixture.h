// A speaker over an in-memory capture output, tone fixtures and a listener that records what it hears.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hss/Hss.h"
#include "hss/backends/CaptureOutput.h"
#include "tests/platform/hss/support/SignalProbe.h"
#include "tests/platform/hss/support/ToneEncoder.h"

namespace hss::test {

namespace tones = tovo::test::tones;

inline constexpr unsigned kRate = 44100;
// load() needs both flags: the sound is read from memory, and the buffer it is read from dies when
// load() returns.
inline constexpr unsigned kMemoryCopy = kSoundFromMemory | kSoundCopyData;

// Records every notification with the thread it came on and the sound the channel named at that moment.
class RecordingListener : public SoundListener {
public:
    struct Heard {
        unsigned event;
        Channel* channel;
        Sound* sound;
        std::thread::id thread;
        void* userData;
    };

    void onChannelStartPlaying(Channel* c, void* u) override { record(kEventChannelStarted, c, u); }
    void onChannelStopPlaying(Channel* c, void* u) override { record(kEventChannelStopped, c, u); }
    void onChannelLoop(Channel* c, void* u) override { record(kEventChannelLooped, c, u); }

    // Returns a filtered copy made under the lock, so a test can go through it while further
    // notifications arrive.
    std::vector<Heard> heard(unsigned event) const {
        std::lock_guard lock(m_mutex);
        std::vector<Heard> out;
        for (const Heard& h : m_heard)
            if (h.event == event) out.push_back(h);
        return out;
    }

private:
    // Asks the channel for its sound during the callback, because the channel may hold another
    // one, or none, by the time a test looks.
    void record(unsigned event, Channel* channel, void* userData) {
        std::lock_guard lock(m_mutex);
        m_heard.push_back({event, channel, channel->getSound(), std::this_thread::get_id(), userData});
    }

    mutable std::mutex m_mutex;
    std::vector<Heard> m_heard;
};

class KitTest : public ::testing::Test {
protected:
    // The override has to be in place before the speaker is created and opened, since it decides
    // which output is used. With another kind of output the cast gives null and the test stops
    // here.
    void SetUp() override {
        setOutputOverride(OutputSettings{OutputKind::Capture, "", true});
        m_speaker.reset(createSpeaker(nullptr));
        ASSERT_TRUE(m_speaker->open(kRate, 16, false, 0));
        m_capture = dynamic_cast<CaptureOutput*>(m_speaker->getOutput());
        ASSERT_NE(m_capture, nullptr);
    }
    void TearDown() override {
        m_speaker.reset();
        setOutputOverride(std::nullopt);
    }

    // A sound of `tone`, made from a buffer that is gone when this returns.
    Sound* load(const tones::Tone& tone, unsigned flags = kMemoryCopy) {
        const std::string bytes = tones::encodeTone(tone);
        return m_speaker->createSound(bytes.data(), flags, bytes.size());
    }
    // Fields not set here keep the defaults of Tone: mono at 44100 Hz, the same as kRate, without
    // noise.
    static tones::Tone tone(double seconds, double frequency = 440.0, float amplitude = 0.5f) {
        tones::Tone t;
        t.seconds = seconds;
        t.frequency = frequency;
        t.amplitude = amplitude;
        return t;
    }
    Channel* play(Sound* sound) { return m_speaker->playSound(sound, kPlayAnyFreeChannel); }
    void advance(double seconds) { m_capture->advanceBy(seconds); }
    tones::Samples samples() const { return m_capture->getSamples(); }
    // Rounds to the nearest sample, so a product that lands just below a whole number is not cut
    // to the one before: at(0.05) is 2205. Seconds must not be negative.
    static size_t at(double seconds) { return static_cast<size_t>(seconds * kRate + 0.5); }

    std::unique_ptr<Speaker> m_speaker;
    // Borrowed from m_speaker and not deleted here; don't use it once the speaker is reset.
    CaptureOutput* m_capture = nullptr;
};

}  // namespace hss::test
