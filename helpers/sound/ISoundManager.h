// The one interface through which the game plays effects and music. Main thread.
#pragma once

class ISoundManager {
public:
    // The persisted sound switch ("SOUND_ENABLED", default true), read from the store on every call.
    virtual bool isSfxEnabled() = 0;
    // Persists the switch, then unmutes (true) or mutes (false).
    virtual void setSfxEnabled(bool enabled) = 0;
    // Nothing to do: every play reads its file.
    virtual void preloadFX(const char* name) = 0;
    // Starts the effect "res/sounds/NAME.ogg" (or the music "res/music/NAME.ogg" when isMusic), looping
    // forever when loop is set. Returns its handle (> 0), or 0 when nothing started.
    virtual int playFX(const char* name, bool loop, bool isMusic) = 0;
    // Stops the sound of *handle if it still sounds; always leaves *handle at 0.
    virtual void stopFX(int* handle) = 0;
    // Nothing to do.
    virtual void stopAll() = 0;
    // playFX with isMusic set; the handle becomes the music handle.
    virtual int playMusic(const char* name, bool loop) = 0;
    // Stops the music started last.
    virtual void stopMusic() = 0;
    // Refuses plays and suspends the output.
    virtual void mute() = 0;
    // Serves plays again and resumes the output.
    virtual void unmute() = 0;
    // Halts the output; sounding channels keep their place (the app goes to the background).
    virtual void suspend() = 0;
    // Restarts the output (the app comes back to the foreground); while muted it stays halted.
    virtual void resume() = 0;

protected:
    ~ISoundManager() = default;
};
