// The SDL output: the desktop's audio device in real time; SDL's device thread is the audio thread.
#pragma once

#include <SDL2/SDL_audio.h>

#include "hss/backends/Output.h"

namespace hss {

// Opens the default device for 16-bit samples at the asked frequency (SDL converts when the device
// differs). SDL_AUDIODRIVER chooses the driver ("dummy" in tests).
class SdlOutput final : public Output {
public:
    ~SdlOutput() override { stop(); }

    // While held, start() only notes the device and answers true; release opens every device noted (with
    // the pause each was last given). A browser holds them until its first frame is drawn: opening the
    // audio context costs a launch tens of milliseconds, and nothing is heard before the first tap anyway.
    // Main thread.
    static void holdOpening();
    static void releaseOpening();

    const char* name() const override { return "sdl"; }
    bool start(const OutputFormat& format, SampleSource& source) override;
    void pause() override;
    void resume() override;
    void stop() override;

private:
    static void pull(void* self, Uint8* stream, int bytes);
    bool open();

    SampleSource* m_source = nullptr;
    SDL_AudioDeviceID m_device = 0;
    OutputFormat m_format;
    bool m_waiting = false;  // started while held: opened at release
    bool m_paused = false;
};

}  // namespace hss
