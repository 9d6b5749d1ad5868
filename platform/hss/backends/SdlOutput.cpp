// The SDL audio device behind the output interface.
#include "hss/backends/SdlOutput.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "engine/base/Log.h"

namespace hss {

bool SdlOutput::start(const OutputFormat& format, SampleSource& source) {
    // SDL uses 0 for a failed open, so 0 can stand for "no device" here.
    if (m_device != 0) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        eng::engineLog("hss: SDL audio is not available: %s", SDL_GetError());
        return false;
    }
    // The source and channel count are set before the device opens, because pull reads both on
    // SDL's thread.
    m_source = &source;
    m_channels = format.channels;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.frequency);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = 1024;
    want.callback = &SdlOutput::pull;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The final 0 allows no changes to the format, so SDL converts where the device differs and
    // pull can rely on what was asked for. The null name picks the default device.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0) {
        eng::engineLog("hss: cannot open the SDL audio device: %s", SDL_GetError());
        // Balances the SDL_InitSubSystem above, as SDL counts these calls; stop does the same for
        // an opened device.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens devices paused, so pulls begin here.
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SdlOutput::pull(void* self, Uint8* stream, int bytes) {
    auto* output = static_cast<SdlOutput*>(self);
    // For mono, 2048 bytes are 1024 frames.
    const size_t frames = static_cast<size_t>(bytes) / (sizeof(int16_t) * output->m_channels);
    try {
        output->m_source->render(reinterpret_cast<int16_t*>(stream), frames);
    } catch (...) {
        // Nothing may leave SDL's thread by an exception: this pull is silence.
        std::memset(stream, 0, static_cast<size_t>(bytes));
    }
}

void SdlOutput::pause() {
    if (m_device != 0) SDL_PauseAudioDevice(m_device, 1);
}

void SdlOutput::resume() {
    if (m_device != 0) SDL_PauseAudioDevice(m_device, 0);
}

void SdlOutput::stop() {
    if (m_device == 0) return;
    // Closing waits for a running callback to end, so the source is no longer used afterwards.
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace hss
