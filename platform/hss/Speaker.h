// The kit's output device: opens an output backend and mixes its 128 channels on the audio thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "hss/Channel.h"
#include "hss/Flags.h"
#include "hss/Limiter.h"
#include "hss/Sound.h"
#include "hss/backends/Output.h"

// The process's Java VM handle as <jni.h> names it, declared here so that the kit's users need not see JNI.
struct JavaVM_;
using JavaVM = JavaVM_;

namespace hss {

class Speaker final : private SampleSource {
public:
    static constexpr int kChannelCount = 128;

    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;
    // Closes the output and releases every sound (no notifications). Not from a listener.
    ~Speaker();

    // Opens the output chosen by selectOutputSettings() (TOVO_AUDIO or the tests' override) at
    // `frequency` Hz. Only 16-bit mono output is supported (`bits` 16, `stereo` false); `flags` is reserved
    // (0). False, with one log line, when the arguments are not supported, the speaker is already open or the
    // backend cannot start. Main thread.
    bool open(unsigned frequency, unsigned bits, bool stereo, unsigned flags);
    // Stops the output; channels are freed without notifications; sounds stay until released. Main thread.
    void close();
    bool isOpen() const;

    // Creates a sound from an Ogg Vorbis file in memory. `flags` must hold kSoundFromMemory; with
    // kSoundCopyData the bytes are copied (else `data` must outlive the sound); with kSoundDecodeAtLoad the
    // whole file is decoded now. Returns null, with one log line (naming `name`, the file the bytes came
    // from, when given), when the data is not a Vorbis stream the kit can read. Any thread except from
    // inside a listener.
    Sound* createSound(const void* data, unsigned flags, size_t size, const char* name = nullptr);
    // Stops the channels playing `sound` (with notifications) and frees it. Released from inside one of its
    // own notifications, it is freed once the kit has finished walking its listeners. Any thread.
    void releaseSound(Sound* sound);
    // Number of sounds held (created and not yet released).
    size_t getSoundCount() const;

    // Starts `sound` on a channel: any free one with kPlayAnyFreeChannel, else the channel whose index is
    // in kPlayChannelMask (what plays there is stopped first). With kPlayPaused the channel waits for
    // Channel::unpause. Returns the channel, or null for a null sound, a closed speaker or no free channel.
    // Any thread.
    Channel* playSound(Sound* sound, unsigned flags);

    // Halts the output: nothing more is mixed and every channel keeps its place until resume. Main thread.
    void suspend();
    // Restarts the output after suspend. Main thread.
    void resume();
    bool isSuspended() const { return m_suspended.load(); }

    // The output frequency given to open (0 while closed).
    unsigned getFrequency() const { return m_frequency.load(); }
    // The open output backend, or null while closed (tests reach the capture backend through it).
    Output* getOutput() const { return m_output.get(); }
    Channel* getChannel(int index) const;
    // The Java VM given to createSpeaker (null on the desktop).
    JavaVM* getJavaVM() const { return m_vm; }

private:
    friend Speaker* createSpeaker(JavaVM* vm);
    friend class Channel;
    friend class Sound;

    explicit Speaker(JavaVM* vm);

    // SampleSource: the audio thread pulls mixed frames.
    void render(int16_t* out, size_t frames) override;
    void mixBlock(int16_t* out, size_t frames);
    Channel* findFreeChannel();
    bool owns(const Sound* sound) const;
    // Frees a released sound once no walk over its listeners is in progress. Kit lock held.
    void settle(Sound* sound);
    void destroySound(Sound* sound);

    JavaVM* m_vm;                         // the Java VM of the process; the desktop backends need none
    mutable std::recursive_mutex m_lock;  // the kit's internal lock: channels, sounds, listeners
    std::unique_ptr<Channel[]> m_channels;
    std::vector<std::unique_ptr<Sound>> m_sounds;
    std::unique_ptr<Output> m_output;
    std::atomic<unsigned> m_frequency{0};
    std::atomic<bool> m_suspended{false};
    bool m_open = false;
    std::vector<float> m_mix;
    std::vector<float> m_scratch;
    Limiter m_limiter{44100};  // the master bus, set up for the output's rate at open
};

}  // namespace hss
