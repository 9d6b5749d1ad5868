// The null output's real-time pull loop.
#include "hss/backends/NullOutput.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace hss {
namespace {
// Goes with the division by 100 in start: at 44100 Hz each period pulls 441 frames.
constexpr auto kPeriod = std::chrono::milliseconds(10);
}

bool NullOutput::start(const OutputFormat& format, SampleSource& source) {
    // A joinable thread serves as the running mark; stop joins it, after which start works again.
    if (m_thread.joinable()) return false;
    m_source = &source;
    m_blockFrames = format.frequency / 100;
    m_quit = false;
    m_paused = false;
    m_thread = std::thread(&NullOutput::run, this);
    return true;
}

void NullOutput::pause() {
    std::lock_guard lock(m_mutex);
    m_paused = true;
    m_wake.notify_all();
}

void NullOutput::resume() {
    std::lock_guard lock(m_mutex);
    m_paused = false;
    m_wake.notify_all();
}

void NullOutput::stop() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void NullOutput::run() {
    std::vector<int16_t> block(m_blockFrames * 1);
    auto next = std::chrono::steady_clock::now();
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (m_paused) {
            m_wake.wait(lock, [this] { return m_quit || !m_paused; });
            // The schedule restarts after a pause; otherwise the loop would rush through blocks
            // for all the time spent paused.
            next = std::chrono::steady_clock::now();
            continue;
        }
        // Unlocked so that pause and stop can set their flags during a render.
        lock.unlock();
        m_source->render(block.data(), m_blockFrames);
        lock.lock();
        // Counted from the last deadline, not from now, so render time does not add up: a 3 ms
        // render leaves a 7 ms wait.
        next += kPeriod;
        m_wake.wait_until(lock, next, [this] { return m_quit || m_paused; });
    }
}

}  // namespace hss
