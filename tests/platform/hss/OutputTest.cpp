// Output backends: the choice, the capture handshake and WAV file, suspend and resume, real-time outputs.
#include "KitFixture.h"

#include <chrono>
#include <condition_variable>
#include <cstring>

#include "engine/base/Log.h"
#include "hss/backends/SdlOutput.h"
#include "tests/support/TempDir.h"

namespace hss::test {
namespace {

TEST(OutputChoice, ParsesTheAudioSetting) {
    struct Case {
        const char* text;
        OutputKind kind;
        const char* path;
        // One line for a word that is not recognised, where the choice falls back to SDL; none for
        // accepted text.
        size_t logLines;
    };
    const Case cases[] = {
        {"", OutputKind::Sdl, "", 0},
        {"sdl", OutputKind::Sdl, "", 0},
        {"null", OutputKind::Null, "", 0},
        {"capture", OutputKind::Capture, "", 0},
        {"capture:/tmp/out.wav", OutputKind::Capture, "/tmp/out.wav", 0},
        {"speakers", OutputKind::Sdl, "", 1},
        {"nul", OutputKind::Sdl, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        eng::LogCapture log;
        const OutputSettings settings = parseOutputSettings(c.text);
        EXPECT_EQ(settings.kind, c.kind);
        EXPECT_EQ(settings.capturePath, c.path);
        EXPECT_EQ(log.lines().size(), c.logLines);
    }
}

TEST(SpeakerOpen, RefusesWhatItCannotDoWithOneLogLine) {
    tovo::test::TempDir dir;
    struct Case {
        const char* what;
        unsigned frequency, bits;
        bool stereo;
        std::string capturePath;
    };
    const Case cases[] = {
        {"8-bit", 44100, 8, false, ""},
        {"stereo", 44100, 16, true, ""},
        {"too low a frequency", 1000, 16, false, ""},
        {"unwritable capture file", 44100, 16, false, dir.file("no/such/dir/out.wav")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The override outlives the speaker, so each case sets its own and the test clears it at
        // the end. Choosing capture keeps a sound device out of the test.
        setOutputOverride(OutputSettings{OutputKind::Capture, c.capturePath, false});
        std::unique_ptr<Speaker> speaker(createSpeaker(nullptr));
        // Starts after the speaker exists, so only what open logs is counted.
        eng::LogCapture log;
        EXPECT_FALSE(speaker->open(c.frequency, c.bits, c.stereo, 0));
        EXPECT_FALSE(speaker->isOpen());
        EXPECT_EQ(log.lines().size(), 1u);
    }
    setOutputOverride(OutputSettings{OutputKind::Capture, "", false});
    std::unique_ptr<Speaker> speaker(createSpeaker(nullptr));
    ASSERT_TRUE(speaker->open(44100, 16, false, 0));
    // The speaker is already open here; the capture begins after the first open so that the one
    // line counted belongs to the refused second.
    eng::LogCapture log;
    EXPECT_FALSE(speaker->open(44100, 16, false, 0));
    EXPECT_EQ(log.lines().size(), 1u);
    setOutputOverride(std::nullopt);
}

TEST_F(KitTest, CaptureMixesExactlyTheFramesOfEachFrame) {
    // A thirtieth of a second has no exact binary form, so thirty steps check that rounding
    // neither drops nor adds a frame over a second.
    for (int frame = 0; frame < 30; ++frame) advance(1.0 / 30.0);
    EXPECT_EQ(m_capture->getFrameCount(), kRate);
    CaptureOutput::advance(0.5);  // every open capture output
    EXPECT_EQ(m_capture->getFrameCount(), kRate + kRate / 2);
    EXPECT_EQ(CaptureOutput::latest(), m_capture);
}

TEST_F(KitTest, SuspendHaltsEveryChannelInPlaceWhileTimePassesInSilence) {
    RecordingListener listener;
    Sound* sound = load(tone(0.3));
    sound->addListener(&listener, kEventChannelStopped, nullptr);
    ASSERT_NE(play(sound), nullptr);
    advance(0.1);
    m_speaker->suspend();
    EXPECT_TRUE(m_speaker->isSuspended());
    advance(0.5);
    // The tone had 0.2 s left when it was suspended, so a channel that ran on would have stopped
    // within these 0.5 s and been heard here.
    EXPECT_TRUE(listener.heard(kEventChannelStopped).empty());
    m_speaker->resume();
    advance(0.5);
    EXPECT_EQ(listener.heard(kEventChannelStopped).size(), 1u);

    const tones::Samples out = samples();
    ASSERT_EQ(out.size(), at(1.1));
    // The timeline is 0.1 s of tone, 0.5 s of silence and the remaining 0.2 s of tone, which puts
    // the end at 0.1 + 0.5 + 0.2 = 0.8 s. The extra frame skips the edge where the tone is cut.
    EXPECT_LE(tones::rms(out, at(0.1) + 1, at(0.6)), 0.0001);
    EXPECT_GT(tones::rms(out, at(0.6), at(0.75)), 0.3);
    EXPECT_NEAR(static_cast<double>(tones::soundingSpan(out).end), at(0.8), 0.005 * kRate);
}

TEST(CaptureFile, IsACompleteWavFileAfterEveryFrame) {
    tovo::test::TempDir dir;
    const std::string path = dir.file("out.wav");
    setOutputOverride(OutputSettings{OutputKind::Capture, path, true});
    std::unique_ptr<Speaker> speaker(createSpeaker(nullptr));
    ASSERT_TRUE(speaker->open(kRate, 16, false, 0));
    auto* capture = dynamic_cast<CaptureOutput*>(speaker->getOutput());
    const std::string bytes = tones::encodeTone({kRate, 1, 0.2, 440.0, 0.5f});
    speaker->playSound(speaker->createSound(bytes.data(), kMemoryCopy, bytes.size()), kPlayAnyFreeChannel);
    capture->advanceBy(0.25);

    // Reads the file while the speaker is still open, so the sizes in the header must be brought
    // up to date by each advance and not only on closing. The size assertion comes first because
    // the reads below index into the text; when it fails it leaves this lambda, not the test.
    auto check = [&](size_t frames) {
        const std::string wav = tovo::test::TempDir::read(path);
        ASSERT_EQ(wav.size(), 44 + frames * 2);
        auto u32 = [&](size_t at) {
            uint32_t v;
            std::memcpy(&v, wav.data() + at, 4);
            return v;
        };
        auto u16 = [&](size_t at) {
            uint16_t v;
            std::memcpy(&v, wav.data() + at, 2);
            return v;
        };
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        // The RIFF size leaves out the first 8 bytes of the 44-byte header, hence 36 plus 2 bytes
        // for each 16-bit mono frame.
        EXPECT_EQ(u32(4), 36 + frames * 2);
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(u16(20), 1);  // PCM
        EXPECT_EQ(u16(22), 1);  // mono
        EXPECT_EQ(u32(24), kRate);
        EXPECT_EQ(u16(34), 16);
        EXPECT_EQ(wav.substr(36, 4), "data");
        EXPECT_EQ(u32(40), frames * 2);
        const tones::Samples kept = capture->getSamples();
        EXPECT_EQ(std::memcmp(wav.data() + 44, kept.data(), frames * 2), 0);
    };
    check(kRate / 4);
    capture->advanceBy(0.25);
    // The file has to grow: this second check covers both quarter seconds, not just the latest.
    check(kRate / 2);
    speaker.reset();
    setOutputOverride(std::nullopt);
}

// A short sound's end, as the output's thread reports it.
struct Ending : SoundListener {
    void onChannelStopPlaying(Channel*, void*) override {
        std::lock_guard lock(mutex);
        thread = std::this_thread::get_id();
        ended = true;
        // Notifies with the lock held, so a waiter cannot return, and its test destroy this
        // object, before the notification is done.
        changed.notify_all();
    }
    bool waitFor(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex);
        // The flag is tested before waiting as well, so an end that came earlier is not missed; on
        // timeout the result is the flag's value, false.
        return changed.wait_for(lock, timeout, [this] { return ended; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    std::thread::id thread;
};

// The real-time outputs mix on their own thread: a short sound ends by itself, but not while suspended.
TEST(RealTimeOutputs, PlaySoundsToTheirEndOnTheirOwnThread) {
    const std::string bytes = tones::encodeTone({kRate, 1, 0.05, 440.0, 0.5f});
    for (OutputKind kind : {OutputKind::Null, OutputKind::Sdl}) {
        SCOPED_TRACE(kind == OutputKind::Null ? "null" : "sdl (dummy driver)");
        setOutputOverride(OutputSettings{kind, "", false});
        std::unique_ptr<Speaker> speaker(createSpeaker(nullptr));
        ASSERT_TRUE(speaker->open(kRate, 16, false, 0));
        Ending ending;
        Sound* sound = speaker->createSound(bytes.data(), kMemoryCopy, bytes.size());
        sound->addListener(&ending, kEventChannelStopped, nullptr);
        // Started paused so that the suspend is in place before the sound begins; otherwise the 50
        // ms sound could end on the output's thread before the suspend call.
        Channel* channel = speaker->playSound(sound, kPlayAnyFreeChannel | kPlayPaused);
        speaker->suspend();
        channel->unpause();
        // Six times the sound's length, so an end that ignored the suspend would show up. The 10 s
        // below is only an upper bound, as that wait returns once the end is reported.
        EXPECT_FALSE(ending.waitFor(std::chrono::milliseconds(300)));
        speaker->resume();
        EXPECT_TRUE(ending.waitFor(std::chrono::seconds(10)));
        EXPECT_NE(ending.thread, std::this_thread::get_id());
    }
    setOutputOverride(std::nullopt);
}

// A device opened while the SDL output holds opening plays nothing until released; then a sound played
// meanwhile plays from its start, and a suspend made meanwhile still holds until resumed.
TEST(RealTimeOutputs, SdlDevicesHeldAtOpeningStartAtRelease) {
    const std::string bytes = tones::encodeTone({kRate, 1, 0.05, 440.0, 0.5f});
    setOutputOverride(OutputSettings{OutputKind::Sdl, "", false});
    for (bool suspended : {false, true}) {
        SCOPED_TRACE(suspended ? "suspended while held" : "playing while held");
        // Must come before open, since the hold acts on devices opened while it lasts.
        SdlOutput::holdOpening();
        std::unique_ptr<Speaker> speaker(createSpeaker(nullptr));
        ASSERT_TRUE(speaker->open(kRate, 16, false, 0));
        Ending ending;
        Sound* sound = speaker->createSound(bytes.data(), kMemoryCopy, bytes.size());
        sound->addListener(&ending, kEventChannelStopped, nullptr);
        speaker->playSound(sound, kPlayAnyFreeChannel);
        if (suspended) speaker->suspend();
        EXPECT_FALSE(ending.waitFor(std::chrono::milliseconds(300)));
        SdlOutput::releaseOpening();
        if (suspended) {
            // The release must not undo the suspend: the sound still may not end until resume is
            // called.
            EXPECT_FALSE(ending.waitFor(std::chrono::milliseconds(300)));
            speaker->resume();
        }
        EXPECT_TRUE(ending.waitFor(std::chrono::seconds(10)));
    }
    // A speaker closed while held is forgotten: releasing opens nothing of it.
    SdlOutput::holdOpening();
    {
        std::unique_ptr<Speaker> speaker(createSpeaker(nullptr));
        ASSERT_TRUE(speaker->open(kRate, 16, false, 0));
    }
    SdlOutput::releaseOpening();
    setOutputOverride(std::nullopt);
}

}  // namespace
}  // namespace hss::test
