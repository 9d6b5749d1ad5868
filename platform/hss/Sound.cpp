// Sounds of the kit: their streams (decoded while playing or at load) and their listeners.
#include "hss/Sound.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "hss/FrameSource.h"
#include "hss/Resampler.h"
#include "hss/SoundListener.h"
#include "hss/Speaker.h"
#include "hss/VorbisDecoder.h"

namespace hss {
namespace {

// Plays frames decoded at load (kSoundDecodeAtLoad).
class PcmSource final : public FrameSource {
public:
    // Keeps a reference, not a copy, so several channels can share one sound's frames, each at its
    // own position. The sound must outlive the stream.
    explicit PcmSource(const std::vector<float>& pcm) : m_pcm(pcm) {}

    size_t read(float* out, size_t frames) override {
        size_t produced = 0;
        while (produced < frames) {
            // The wrap happens when more frames are needed, not when the end is reached. A looping
            // sound of 100 frames asked for 250 gives 100, 100 and 50, counts two loops and stops
            // at position 50.
            if (m_position == m_pcm.size()) {
                // Without the empty check a looping stream with no frames would spin here forever.
                if (!m_loop || m_pcm.empty()) break;
                m_position = 0;
                ++m_loops;
            }
            const size_t n = std::min(frames - produced, m_pcm.size() - m_position);
            std::memcpy(out + produced, m_pcm.data() + m_position, n * sizeof(float));
            produced += n;
            m_position += n;
        }
        return produced;
    }
    void setLoop(bool loop) override { m_loop = loop; }
    unsigned takeLoopCount() override {
        const unsigned loops = m_loops;
        m_loops = 0;
        return loops;
    }

private:
    const std::vector<float>& m_pcm;
    size_t m_position = 0;
    bool m_loop = false;
    unsigned m_loops = 0;
};

}  // namespace

Sound::Sound(Speaker& speaker) : m_speaker(speaker) {}
Sound::~Sound() = default;

void Sound::addListener(SoundListener* listener, unsigned mask, void* userData) {
    if (listener == nullptr) return;
    std::lock_guard lock(m_speaker.m_lock);
    for (ListenerEntry& entry : m_listeners) {
        if (entry.listener == listener) {
            entry.mask = mask;
            entry.userData = userData;
            return;
        }
    }
    m_listeners.push_back({listener, mask, userData});
}

void Sound::removeListener(SoundListener* listener) {
    std::lock_guard lock(m_speaker.m_lock);
    std::erase_if(m_listeners, [listener](const ListenerEntry& e) { return e.listener == listener; });
}

std::unique_ptr<FrameSource> Sound::openStream(unsigned outputRate) {
    // A nonzero m_pcmRate marks a sound decoded at load, whose file bytes are already gone.
    if (m_pcmRate != 0) return convertRate(std::make_unique<PcmSource>(m_pcm), m_pcmRate, outputRate);
    // The first play takes the decoder left by createSound(); later or overlapping plays each open
    // their own over the same bytes. A failed open gives null, which convertRate() passes through
    // to the caller.
    std::unique_ptr<FrameSource> decoder = std::move(m_spare);
    if (!decoder) decoder = VorbisDecoder::open(m_bytes, m_size).valueOr(nullptr);
    return convertRate(std::move(decoder), m_sourceRate, outputRate);
}

void Sound::notify(unsigned event, Channel* channel) {
    // Listeners may add or remove listeners, or release this sound, while they are told.
    std::vector<ListenerEntry> targets;
    // The copy fixes who hears this event: a listener added during the walk waits for the next
    // one.
    for (const ListenerEntry& entry : m_listeners)
        if (entry.mask & event) targets.push_back(entry);
    if (targets.empty()) return;
    // Holds off settle() while the loop still reads m_listeners, even if a listener releases the
    // sound. Nested notifications raise the count further.
    ++m_notifyDepth;
    for (const ListenerEntry& target : targets) {
        // Looked up again before each call, since an earlier listener may have removed this one
        // and its pointer may no longer be valid.
        const bool stillThere =
            std::any_of(m_listeners.begin(), m_listeners.end(),
                        [&](const ListenerEntry& e) { return e.listener == target.listener; });
        if (!stillThere) continue;
        switch (event) {
            case kEventChannelStarted:
                target.listener->onChannelStartPlaying(channel, target.userData);
                break;
            case kEventChannelStopped:
                target.listener->onChannelStopPlaying(channel, target.userData);
                break;
            case kEventChannelLooped:
                target.listener->onChannelLoop(channel, target.userData);
                break;
            default:
                break;
        }
    }
    // Nothing is destroyed here even at zero; callers may still need the sound and call settle()
    // themselves.
    --m_notifyDepth;
}

}  // namespace hss
