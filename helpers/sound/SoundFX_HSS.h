// The sound manager over the sound kit, and getSoundManager(), the game's way to reach it.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "helpers/sound/ISoundManager.h"
#include "hss/Hss.h"

// Plays every sound as its own kit sound and keeps, for each handle still sounding, its channel and its
// sound. The kit's audio thread reports natural ends through onChannelStopPlaying; the two tables are
// shared with it under m_mutex, which is always taken after the kit's lock and never held across a kit
// call. Every other operation runs on the main thread.
class SoundFX_HSS : public ISoundManager, public hss::SoundListener {
public:
    bool isSfxEnabled() override;
    void setSfxEnabled(bool enabled) override;
    void preloadFX(const char* name) override;
    int playFX(const char* name, bool loop, bool isMusic) override;
    void stopFX(int* handle) override;
    void stopAll() override;
    int playMusic(const char* name, bool loop) override;
    void stopMusic() override;
    void mute() override;
    void unmute() override;
    void suspend() override;
    void resume() override;

    // The kit's channel-stopped notification: on the audio thread at a natural end, or on the main thread
    // inside the channel stop that stopFX makes.
    void onChannelStopPlaying(hss::Channel* channel, void* userData) override;

    // The one instance, made by getSoundManager(); never destroyed.
    static SoundFX_HSS* ms_sharedInstance;

    // Creates and opens the speaker and applies the persisted switch. The game calls getSoundManager();
    // tests build instances of their own. Main thread.
    SoundFX_HSS();
    // Closes the speaker (tests' instances only). Main thread.
    ~SoundFX_HSS() override;

    // Diagnostics: whether a handle is still sounding, how many are, and the speaker (null when it
    // could not be opened). Any thread.
    bool isSounding(int handle) const;
    // The length in seconds of the effect "res/sounds/NAME.ogg" as the kit would play it, read without
    // playing it; 0 when the file is missing, cannot be decoded or there is no speaker. Main thread.
    double getFXLength(const char* name);
    size_t getSoundingCount() const;
    hss::Speaker* getSpeaker() const { return m_speaker; }

private:
    // Frees the kit sounds whose channels have stopped. Main thread, outside any notification.
    void releaseDeadSounds();
    bool inStopNotification() const { return m_inStopNotification.load() == std::this_thread::get_id(); }

    bool m_muted = false;
    // The thread handling a stop notification of the kit (none otherwise): the stop that notification makes
    // is suppressed for that thread only, so a stop requested meanwhile on another thread still stops.
    std::atomic<std::thread::id> m_inStopNotification{};
    hss::Speaker* m_speaker = nullptr;
    int m_musicHandle = 0;
    std::map<unsigned int, hss::Channel*> m_channels;
    std::map<hss::Sound*, unsigned int> m_soundHandles;
    unsigned int m_lastHandle = 0;
    mutable std::mutex m_mutex;
    // Kit sounds whose channels have stopped, freed on the main thread at the next play or stop (guarded
    // by m_mutex).
    std::vector<hss::Sound*> m_deadSounds;
};

// The one sound manager, created on the first call. Main thread.
SoundFX_HSS* getSoundManager();
