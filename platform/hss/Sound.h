// A sound of the kit: Ogg Vorbis data held by a speaker, played by channels, watched by listeners.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace hss {

class Channel;
class FrameSource;
class Speaker;
class SoundListener;

class Sound {
public:
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    ~Sound();

    // Adds `listener` for the events in `mask` (kEventChannel*); `userData` comes back with each
    // notification. Adding a listener again replaces its mask and user data. Any thread.
    void addListener(SoundListener* listener, unsigned mask, void* userData);
    // Removes `listener`; it receives no further notification once this returns. Any thread.
    void removeListener(SoundListener* listener);

    // The file's own sample rate and channel count, and its length in seconds.
    unsigned getSourceRate() const { return m_sourceRate; }
    int getSourceChannels() const { return m_sourceChannels; }
    double getDuration() const { return m_duration; }

private:
    friend class Speaker;
    friend class Channel;

    struct ListenerEntry {
        SoundListener* listener;
        unsigned mask;
        void* userData;
    };

    explicit Sound(Speaker& speaker);
    // A new stream of mono frames at `outputRate` over this sound's data; null when it cannot be decoded.
    // Kit lock held.
    std::unique_ptr<FrameSource> openStream(unsigned outputRate);
    // Tells every listener whose mask has `event` about `channel`; kit lock held.
    void notify(unsigned event, Channel* channel);

    Speaker& m_speaker;
    std::vector<uint8_t> m_copy;       // the kit's own copy of the file (kSoundCopyData)
    const uint8_t* m_bytes = nullptr;  // the file: m_copy's data or the caller's buffer
    size_t m_size = 0;
    std::vector<float> m_pcm;  // decoded at load at m_pcmRate (kSoundDecodeAtLoad)
    unsigned m_pcmRate = 0;
    unsigned m_sourceRate = 0;
    int m_sourceChannels = 0;
    double m_duration = 0.0;
    std::unique_ptr<FrameSource> m_spare;  // the decoder that checked the data, kept for the first play
    std::vector<ListenerEntry> m_listeners;
    int m_notifyDepth = 0;            // > 0 while listeners are being walked
    bool m_releaseRequested = false;  // released during a walk: destroyed once the walk is over
};

}  // namespace hss
