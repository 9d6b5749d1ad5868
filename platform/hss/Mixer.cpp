// The speaker's mixing: the audio thread pulls blocks of every running channel summed, limited on the master
// bus and converted to 16 bits.
#include <algorithm>
#include <mutex>

#include "hss/FrameSource.h"
#include "hss/Speaker.h"

namespace hss {
namespace {

// Rounds to the nearest 16-bit value (branch-free, so the loop vectorises); the clamp is a guard only, the
// limiter keeps the mix under full scale.
inline int16_t toSample(float value) {
    const float scaled = std::clamp(value * 32767.0f, -32768.0f, 32767.0f);
    return static_cast<int16_t>(scaled + (scaled >= 0.0f ? 0.5f : -0.5f));
}

}  // namespace

void Speaker::render(int16_t* out, size_t frames) {
    std::lock_guard lock(m_lock);
    if (m_suspended) {
        std::fill_n(out, frames, int16_t{0});  // the output halts; every channel keeps its place
        return;
    }
    while (frames > 0) {
        const size_t n = std::min(frames, m_mix.size());
        mixBlock(out, n);
        out += n;
        frames -= n;
    }
}

void Speaker::mixBlock(int16_t* out, size_t frames) {
    float* mix = m_mix.data();
    float* scratch = m_scratch.data();
    bool empty = true;  // the first running channel is read straight into the mix
    for (int i = 0; i < kChannelCount; ++i) {
        Channel& channel = m_channels[i];
        if (channel.m_state != Channel::State::Playing || channel.m_paused) continue;
        size_t got = 0;
        if (empty) {
            got = channel.m_source->read(mix, frames);
            std::fill(mix + got, mix + frames, 0.0f);
            empty = false;
        } else {
            got = channel.m_source->read(scratch, frames);
            for (size_t k = 0; k < got; ++k) mix[k] += scratch[k];
        }
        if (const unsigned loops = channel.m_source->takeLoopCount(); loops > 0) {
            Sound* sound = channel.m_sound;
            ++sound->m_notifyDepth;
            for (unsigned l = 0; l < loops; ++l) sound->notify(kEventChannelLooped, &channel);
            --sound->m_notifyDepth;
            settle(sound);
        }
        // A stream ends by giving fewer frames than asked; a looping one never does.
        if (got < frames && channel.m_state == Channel::State::Playing) channel.finish();
    }
    if (empty) std::fill_n(mix, frames, 0.0f);
    m_limiter.process(mix, frames);
    for (size_t k = 0; k < frames; ++k) out[k] = toSample(mix[k]);
}

}  // namespace hss
