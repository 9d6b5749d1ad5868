// Channel operations: loop, pause, stop, and the end of a channel with its stop notification.
#include "hss/Channel.h"

#include <mutex>

#include "hss/FrameSource.h"
#include "hss/Sound.h"
#include "hss/Speaker.h"

namespace hss {

// Changes a channel's state under its speaker's lock, which render() also holds for a whole pull,
// so a change from another thread waits until the mixing is done. The setters act just while the
// state is Playing. stop() and the mixer's end of a stream both go through finish(), which tells
// the listeners before it frees the channel.
Channel::Channel() = default;
Channel::~Channel() = default;

void Channel::setLoop(bool loop) {
    std::lock_guard lock(m_speaker->m_lock);
    if (m_state != State::Playing) return;
    m_loop = loop;
    // The stream does the wrapping itself; m_loop just answers getLoop().
    m_source->setLoop(loop);
}

bool Channel::getLoop() const {
    std::lock_guard lock(m_speaker->m_lock);
    return m_state == State::Playing && m_loop;
}

void Channel::pause() {
    std::lock_guard lock(m_speaker->m_lock);
    if (m_state == State::Playing) m_paused = true;
}

void Channel::unpause() {
    std::lock_guard lock(m_speaker->m_lock);
    if (m_state == State::Playing) m_paused = false;
}

bool Channel::isPaused() const {
    std::lock_guard lock(m_speaker->m_lock);
    return m_state == State::Playing && m_paused;
}

void Channel::stop() {
    std::lock_guard lock(m_speaker->m_lock);
    if (m_state == State::Playing) finish();
}

Sound* Channel::getSound() const {
    std::lock_guard lock(m_speaker->m_lock);
    return m_sound;
}

bool Channel::isPlaying() const {
    std::lock_guard lock(m_speaker->m_lock);
    return m_state == State::Playing;
}

void Channel::finish() {
    Sound* sound = m_sound;
    m_state = State::Stopping;  // not mixed, not free, and a second stop does nothing
    sound->notify(kEventChannelStopped, this);
    m_state = State::Free;
    m_sound = nullptr;
    m_source.reset();
    m_paused = false;
    m_loop = false;
    // Must come last: it may destroy a sound released during the notification, and the stream
    // dropped above may read that sound's data.
    m_speaker->settle(sound);
}

}  // namespace hss
