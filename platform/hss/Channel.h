// One of a speaker's mixing channels: plays one sound at a time, paused or running, once or looping.
#pragma once

#include <memory>

namespace hss {

class FrameSource;
class Sound;
class Speaker;

// Channels belong to their speaker and keep their address for its whole life; a channel whose sound
// has stopped is free and may be taken by the next Speaker::playSound. Every operation may be called from
// any thread, including from inside a listener notification.
class Channel {
public:
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel();

    // A looping channel starts again at the end of its sound and never stops by itself.
    void setLoop(bool loop);
    bool getLoop() const;
    void pause();
    void unpause();
    bool isPaused() const;
    // Stops the channel: its sound's listeners get the channel-stopped notification on the calling
    // thread before this returns. Does nothing on a free channel or one already stopping.
    void stop();
    // The sound the channel plays (also during its stop notification); null when the channel is free.
    Sound* getSound() const;
    // True while a sound is attached and not stopping.
    bool isPlaying() const;
    int getIndex() const { return m_index; }

private:
    friend class Speaker;
    enum class State { Free, Playing, Stopping };

    Channel();
    // Ends the channel (kit lock held): notifies the sound's listeners, then frees the channel.
    void finish();

    Speaker* m_speaker = nullptr;
    int m_index = 0;
    State m_state = State::Free;
    Sound* m_sound = nullptr;
    std::unique_ptr<FrameSource> m_source;
    bool m_paused = false;
    bool m_loop = false;
};

}  // namespace hss
