// Notifications the sound kit sends about the channels playing a sound.
#pragma once

namespace hss {

class Channel;

// Added to a sound with Sound::addListener; every notification has an empty default.
// Notifications arrive synchronously on the thread on which the event happened (the audio thread, or the
// caller's thread inside Channel::stop / Speaker::playSound) while the kit holds its internal lock, so a
// listener may call the kit but must not wait for another thread that calls it.
class SoundListener {
public:
    virtual ~SoundListener() = default;

    // A channel started playing the sound (inside Speaker::playSound, before it returns).
    virtual void onChannelStartPlaying(Channel* /*channel*/, void* /*userData*/) {}
    // A channel stopped playing the sound: at its natural end (audio thread) or inside Channel::stop.
    // Channel::getSound still names the sound during this call; the channel is free once it returns.
    virtual void onChannelStopPlaying(Channel* /*channel*/, void* /*userData*/) {}
    // A looping channel went back to the start of the sound (audio thread).
    virtual void onChannelLoop(Channel* /*channel*/, void* /*userData*/) {}
};

}  // namespace hss
