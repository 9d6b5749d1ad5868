// The speaker: opening and closing the output, creating and releasing sounds, starting channels.
#include "hss/Speaker.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "hss/FrameSource.h"
#include "hss/Hss.h"
#include "hss/Resampler.h"
#include "hss/VorbisDecoder.h"

namespace hss {
namespace {
// Owns the output, the sounds and a fixed array of channels, and guards their shared state with
// m_lock, which render also takes on the audio thread. A sound is created from memory, then played
// on a channel that gets its own stream at the output's frequency; playing needs an open speaker,
// creating does not. Listeners are called with the lock held and may call back in, so a sound
// released during a notification is only marked, and settle destroys it once m_notifyDepth is back
// to 0.
constexpr size_t kMixBlock = 1024;
constexpr unsigned kDefaultFrequency = 44100;
}  // namespace

Speaker* createSpeaker(JavaVM* vm) {
    return new Speaker(vm);
}

Speaker::Speaker(JavaVM* vm)
    : m_vm(vm), m_channels(new Channel[kChannelCount]), m_mix(kMixBlock), m_scratch(kMixBlock) {
    // The array is never reallocated, so these indices and the channel addresses given to callers
    // hold for the speaker's life.
    for (int i = 0; i < kChannelCount; ++i) {
        m_channels[i].m_speaker = this;
        m_channels[i].m_index = i;
    }
}

Speaker::~Speaker() {
    // Closing first stops the output and drops the channels' streams and sound pointers before the
    // sounds themselves go.
    close();
    std::lock_guard lock(m_lock);
    m_sounds.clear();
}

// ---- output -----------------------------------------------------------------------------------------

bool Speaker::open(unsigned frequency, unsigned bits, bool stereo, unsigned flags) {
    (void)flags;  // reserved
    if (isOpen()) {
        eng::engineLog("hss: the speaker is already open");
        return false;
    }
    if (bits != 16 || stereo) {
        eng::engineLog("hss: only 16-bit mono output is supported (asked for %u bits, %s)", bits,
                       stereo ? "stereo" : "mono");
        return false;
    }
    if (frequency < 8000 || frequency > 192000) {
        eng::engineLog("hss: unsupported output frequency %u Hz", frequency);
        return false;
    }
    std::unique_ptr<Output> output = createOutput(selectOutputSettings());
    m_frequency = frequency;
    m_suspended = false;
    {
        std::lock_guard lock(m_lock);
        // Hold and release are counted in frames, so they depend on the rate (0.02 s is 960 frames
        // at 48000 Hz). This comes before start because the device may pull as soon as it runs.
        m_limiter = Limiter(frequency);
    }
    if (!output->start(OutputFormat{frequency, 1}, *this)) {
        m_frequency = 0;
        return false;
    }
    std::lock_guard lock(m_lock);
    m_output = std::move(output);
    // Set only after the output has started; until then playSound refuses.
    m_open = true;
    return true;
}

void Speaker::close() {
    std::unique_ptr<Output> output;
    {
        std::lock_guard lock(m_lock);
        if (!m_open) return;
        // Cleared in the same locked step that takes the output, so a second close returns early
        // and playSound can start nothing while the device stops.
        m_open = false;
        output = std::move(m_output);
    }
    output->stop();  // outside the lock: the device may be inside a pull that waits for it
    std::lock_guard lock(m_lock);
    for (int i = 0; i < kChannelCount; ++i) {
        Channel& channel = m_channels[i];
        // Channels are freed directly here, without going through finish.
        channel.m_state = Channel::State::Free;
        channel.m_sound = nullptr;
        channel.m_source.reset();
    }
    m_frequency = 0;
    m_suspended = false;
}

bool Speaker::isOpen() const {
    std::lock_guard lock(m_lock);
    return m_open;
}

void Speaker::suspend() {
    Output* output = nullptr;
    {
        std::lock_guard lock(m_lock);
        if (!m_open || m_suspended) return;
        // Set before the device pauses: a pull that still arrives gets silence and the channels do
        // not advance.
        m_suspended = true;
        output = m_output.get();
    }
    output->pause();
}

void Speaker::resume() {
    Output* output = nullptr;
    {
        std::lock_guard lock(m_lock);
        if (!m_open || !m_suspended) return;
        m_suspended = false;
        output = m_output.get();
    }
    output->resume();
}

Channel* Speaker::getChannel(int index) const {
    return index >= 0 && index < kChannelCount ? &m_channels[index] : nullptr;
}

// ---- sounds -----------------------------------------------------------------------------------------

Sound* Speaker::createSound(const void* data, unsigned flags, size_t size, const char* name) {
    if ((flags & kSoundFromMemory) == 0) {
        eng::engineLog("hss: createSound needs a memory buffer (flag %u)", kSoundFromMemory);
        return nullptr;
    }
    if (data == nullptr || size == 0) {
        eng::engineLog("hss: createSound was given no data");
        return nullptr;
    }
    std::unique_ptr<Sound> sound(new Sound(*this));
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (flags & kSoundCopyData) {
        sound->m_copy.assign(bytes, bytes + size);
        // The decoder below must read the copy. Without kSoundCopyData the sound keeps the
        // caller's pointer, so that buffer has to stay valid while the sound still uses it.
        bytes = sound->m_copy.data();
    }
    sound->m_bytes = bytes;
    sound->m_size = size;

    eng::Result<std::unique_ptr<VorbisDecoder>> opened = VorbisDecoder::open(bytes, size);
    if (!opened) {
        eng::engineLog("hss: cannot read sound data%s%s%s (%zu bytes): %s", name ? " of '" : "", name ? name : "",
                       name ? "'" : "", size, opened.error().c_str());
        return nullptr;
    }
    std::unique_ptr<VorbisDecoder> decoder = std::move(*opened);
    sound->m_sourceRate = decoder->rate();
    sound->m_sourceChannels = decoder->channels();
    sound->m_duration = decoder->duration();

    if (flags & kSoundDecodeAtLoad) {
        const unsigned rate = getFrequency() != 0 ? getFrequency() : kDefaultFrequency;
        std::unique_ptr<FrameSource> stream = convertRate(std::move(decoder), sound->m_sourceRate, rate);
        std::vector<float>& pcm = sound->m_pcm;
        size_t got = 0;
        // Grows by 4096 frames a pass and trims to what was read; a short read ends it. 10000
        // frames come as 4096, 4096 and 1808, while exactly 8192 takes a third pass that gives 0.
        do {
            const size_t at = pcm.size();
            pcm.resize(at + kMixBlock * 4);
            got = stream->read(pcm.data() + at, kMixBlock * 4);
            pcm.resize(at + got);
        } while (got == kMixBlock * 4);
        pcm.shrink_to_fit();
        sound->m_pcmRate = rate;
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        std::vector<uint8_t>().swap(sound->m_copy);  // the file is no longer needed
        sound->m_bytes = nullptr;
        sound->m_size = 0;
    } else {
        sound->m_spare = std::move(decoder);
    }

    // The sound is unreachable to others until it is listed, so the lock is not held across the
    // decoding above, which would stall render.
    std::lock_guard lock(m_lock);
    m_sounds.push_back(std::move(sound));
    return m_sounds.back().get();
}

void Speaker::releaseSound(Sound* sound) {
    if (sound == nullptr) return;
    std::lock_guard lock(m_lock);
    // owns compares addresses without reading through the pointer, so it has to come before any
    // use of the sound's fields.
    if (!owns(sound)) {
        eng::engineLog("hss: releaseSound was given a sound of no speaker of this kind");
        return;
    }
    if (sound->m_releaseRequested) return;
    // Marked before the channels stop, so a listener that releases the sound again returns early
    // and one that tries to play it is refused.
    sound->m_releaseRequested = true;
    ++sound->m_notifyDepth;  // keeps the sound while its channels are stopped
    for (int i = 0; i < kChannelCount; ++i) {
        Channel& channel = m_channels[i];
        if (channel.m_sound == sound && channel.m_state == Channel::State::Playing) channel.finish();
    }
    --sound->m_notifyDepth;
    // When called from inside a notification the depth is still above 0 here, and the code running
    // that notification destroys the sound later.
    settle(sound);
}

size_t Speaker::getSoundCount() const {
    std::lock_guard lock(m_lock);
    return m_sounds.size();
}

bool Speaker::owns(const Sound* sound) const {
    return std::any_of(m_sounds.begin(), m_sounds.end(), [sound](const auto& s) { return s.get() == sound; });
}

// Whoever raises m_notifyDepth calls this after lowering it, and must not touch the sound
// afterwards, since it may be gone.
void Speaker::settle(Sound* sound) {
    if (sound->m_releaseRequested && sound->m_notifyDepth == 0) destroySound(sound);
}

void Speaker::destroySound(Sound* sound) {
    const auto it =
        std::find_if(m_sounds.begin(), m_sounds.end(), [sound](const auto& s) { return s.get() == sound; });
    if (it == m_sounds.end()) return;
    // Order does not matter: move the last one into the hole.
    if (it != m_sounds.end() - 1) *it = std::move(m_sounds.back());
    m_sounds.pop_back();
}

// ---- channels ---------------------------------------------------------------------------------------

Channel* Speaker::findFreeChannel() {
    // Takes the lowest free index; a channel still in its stop notification is Stopping and is
    // passed over.
    for (int i = 0; i < kChannelCount; ++i)
        if (m_channels[i].m_state == Channel::State::Free) return &m_channels[i];
    return nullptr;
}

Channel* Speaker::playSound(Sound* sound, unsigned flags) {
    if (sound == nullptr) return nullptr;
    std::lock_guard lock(m_lock);
    if (!m_open) {
        eng::engineLog("hss: playSound on a speaker that is not open");
        return nullptr;
    }
    if (!owns(sound) || sound->m_releaseRequested) {
        eng::engineLog("hss: playSound was given a released sound or one of another speaker");
        return nullptr;
    }
    Channel* channel = nullptr;
    if (flags & kPlayAnyFreeChannel) {
        channel = findFreeChannel();
        if (channel == nullptr) {
            eng::engineLog("hss: no free channel among %d", kChannelCount);
            return nullptr;
        }
    } else {
        channel = getChannel(static_cast<int>(flags & kPlayChannelMask));
        if (channel == nullptr) {
            eng::engineLog("hss: no channel %u", flags & kPlayChannelMask);
            return nullptr;
        }
        if (channel->m_state == Channel::State::Playing) channel->finish();
        if (channel->m_state != Channel::State::Free) return nullptr;  // inside its own stop notification
    }
    // Opened before the channel is changed, so a failure leaves it free, though an indexed
    // channel's earlier sound has already been stopped.
    std::unique_ptr<FrameSource> source = sound->openStream(m_frequency);
    if (!source) {
        eng::engineLog("hss: cannot decode the sound");
        return nullptr;
    }
    source->setLoop(false);
    channel->m_state = Channel::State::Playing;
    channel->m_sound = sound;
    channel->m_source = std::move(source);
    channel->m_paused = (flags & kPlayPaused) != 0;
    channel->m_loop = false;

    // The channel is fully set up by now because listeners receive it and may act on it. The
    // raised depth keeps the sound alive if one of them releases it.
    ++sound->m_notifyDepth;
    sound->notify(kEventChannelStarted, channel);
    // A listener may have stopped the channel or released the sound, in which case the caller gets
    // null instead of a channel that no longer plays it.
    const bool playing = channel->m_state == Channel::State::Playing && channel->m_sound == sound;
    --sound->m_notifyDepth;
    settle(sound);
    return playing ? channel : nullptr;
}

}  // namespace hss
