// The SDL audio device behind the output interface.
#include "hss/backends/SdlOutput.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

#include "engine/base/Log.h"

namespace hss {
namespace {

// Feeds a SampleSource to an SDL audio device, whose callback thread asks for frames through
// pull(). start() opens the device at once or, while opening is held, queues the output until
// releaseOpening() opens it. pause() and resume() record their state even with no device, and
// open() applies it. The hold flag and the queue are shared by all outputs without a lock, so they
// belong to the main thread.
bool g_holding = false;
std::vector<SdlOutput*> g_waiting;

}  // namespace

void SdlOutput::holdOpening() {
    g_holding = true;
}

void SdlOutput::releaseOpening() {
    g_holding = false;
    std::vector<SdlOutput*> waiting;
    waiting.swap(g_waiting);
    for (SdlOutput* output : waiting) {
        output->m_waiting = false;
        output->open();
    }
}

bool SdlOutput::start(const OutputFormat& format, SampleSource& source) {
    if (m_device != 0 || m_waiting) return false;
    m_source = &source;
    m_format = format;
    m_paused = false;
    if (g_holding) {
        m_waiting = true;
        g_waiting.push_back(this);
        return true;
    }
    return open();
}

bool SdlOutput::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        eng::engineLog("hss: SDL audio is not available: %s", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(m_format.frequency);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(m_format.channels);
    want.samples = 1024;
    want.callback = &SdlOutput::pull;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The final 0 allows no format changes, so SDL converts if the hardware differs and pull() can
    // rely on m_format.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0) {
        eng::engineLog("hss: cannot open the SDL audio device: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens devices paused, so this call is what starts the pulls, unless pause() came while
    // the output was waiting.
    SDL_PauseAudioDevice(m_device, m_paused ? 1 : 0);
    return true;
}

void SdlOutput::pull(void* self, Uint8* stream, int bytes) {
    auto* output = static_cast<SdlOutput*>(self);
    // SDL counts bytes, render() frames: 2048 bytes of 16-bit mono are 1024 frames.
    const size_t frames = static_cast<size_t>(bytes) / (sizeof(int16_t) * output->m_format.channels);
    try {
        output->m_source->render(reinterpret_cast<int16_t*>(stream), frames);
    } catch (...) {
        // Nothing may leave SDL's thread by an exception: this pull is silence.
        std::memset(stream, 0, static_cast<size_t>(bytes));
    }
}

void SdlOutput::pause() {
    m_paused = true;
    if (m_device != 0) SDL_PauseAudioDevice(m_device, 1);
}

void SdlOutput::resume() {
    m_paused = false;
    if (m_device != 0) SDL_PauseAudioDevice(m_device, 0);
}

void SdlOutput::stop() {
    if (m_waiting) {
        m_waiting = false;
        // Leaves no dangling pointer for releaseOpening(), as the destructor also comes through
        // here.
        std::erase(g_waiting, this);
    }
    if (m_device == 0) return;
    // Closing waits for a running callback, so m_source is no longer used afterwards.
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    // Balances the SDL_InitSubSystem in open(); SDL counts these references.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace hss
