// Flag values of the sound kit's calls: sound creation, playing and listener event masks.
#pragma once

namespace hss {

// Speaker::createSound flags.
inline constexpr unsigned kSoundCopyData = 1;      // the kit copies the bytes; the caller may free its buffer
inline constexpr unsigned kSoundDecodeAtLoad = 2;  // decode the whole file now instead of while it plays
inline constexpr unsigned kSoundFromMemory = 4;    // `data` is a memory buffer of `size` bytes (required)

// Speaker::playSound flags.
inline constexpr unsigned kPlayAnyFreeChannel = 0x10000000;  // take any free channel
inline constexpr unsigned kPlayPaused = 0x20000000;          // the channel starts paused (Channel::unpause)
inline constexpr unsigned kPlayChannelMask = 0x0000ffff;     // without kPlayAnyFreeChannel: the channel index

// Sound::addListener event masks.
inline constexpr unsigned kEventChannelStarted = 1;  // SoundListener::onChannelStartPlaying
inline constexpr unsigned kEventChannelStopped = 2;  // SoundListener::onChannelStopPlaying
inline constexpr unsigned kEventChannelLooped = 4;   // SoundListener::onChannelLoop

}  // namespace hss
