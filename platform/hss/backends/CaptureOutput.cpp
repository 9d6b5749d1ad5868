// The capture output: a handshake between the frame loop and the audio thread, and the WAV file.
#include "hss/backends/CaptureOutput.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace hss {
namespace {

// The most frames one render call is asked for; a request for 2500 frames is mixed as 1024, 1024
// and 452.
constexpr size_t kBlock = 1024;

// Held by advance for its whole walk, and needed by stop to take an output off the list, so an
// output cannot go away while advance is using it. Code here may take m_mutex while holding this
// one, never the reverse.
std::mutex g_registryMutex;
std::vector<CaptureOutput*> g_registry;  // running capture outputs, oldest first

}  // namespace

CaptureOutput::CaptureOutput(std::string wavPath, bool keepSamples)
    : m_path(std::move(wavPath)), m_keepSamples(keepSamples) {}

CaptureOutput::~CaptureOutput() {
    stop();
}

bool CaptureOutput::start(const OutputFormat& format, SampleSource& source) {
    if (m_running) return false;
    // The file is opened before any state changes, so a failure leaves the output stopped and no
    // thread running.
    if (!m_path.empty() && !m_wav.open(m_path, format.frequency, format.channels)) return false;
    m_frequency = format.frequency;
    m_source = &source;
    {
        std::lock_guard lock(m_mutex);
        m_running = true;
        m_quit = false;
        m_paused = false;
    }
    m_thread = std::thread(&CaptureOutput::run, this);
    std::lock_guard lock(g_registryMutex);
    g_registry.push_back(this);
    return true;
}

void CaptureOutput::stop() {
    {
        std::lock_guard lock(g_registryMutex);
        // Taken off the list first, so that no new advance can reach an output that is stopping.
        // Erasing an absent entry does nothing, which lets the destructor call stop again.
        std::erase(g_registry, this);
    }
    {
        std::lock_guard lock(m_mutex);
        if (!m_running) return;
        m_quit = true;
    }
    m_wake.notify_all();
    // m_mutex must be free here: run needs it to see m_quit, and would otherwise never finish.
    m_thread.join();
    m_wav.close();
    std::lock_guard lock(m_mutex);
    m_running = false;
    m_pending = 0;
    m_done.notify_all();
}

void CaptureOutput::pause() {
    std::lock_guard lock(m_mutex);
    m_paused = true;
}

void CaptureOutput::resume() {
    std::lock_guard lock(m_mutex);
    m_paused = false;
}

void CaptureOutput::advance(double seconds) {
    std::lock_guard lock(g_registryMutex);
    for (CaptureOutput* output : g_registry) output->advanceBy(seconds);
}

CaptureOutput* CaptureOutput::latest() {
    std::lock_guard lock(g_registryMutex);
    return g_registry.empty() ? nullptr : g_registry.back();
}

void CaptureOutput::advanceBy(double seconds) {
    // Written this way round so that NaN is turned away too.
    if (!(seconds > 0.0)) return;
    m_clockSeconds += seconds;
    // Rounding the total instead of each step keeps errors from adding up: at 1000 Hz, three steps
    // of 1/30 s reach 33, 67 and 100, so 33, 34 and 33 frames are mixed.
    const auto target = static_cast<uint64_t>(std::llround(m_clockSeconds * m_frequency));
    if (target <= m_clockFrames) return;
    const uint64_t frames = target - m_clockFrames;
    m_clockFrames = target;
    mixFrames(frames);
}

void CaptureOutput::mixFrames(uint64_t frames) {
    if (frames == 0) return;
    std::unique_lock lock(m_mutex);
    if (!m_running) return;
    // The audio thread can get here from inside render, when m_mutex is free. It would then wait
    // for frames that only it can mix.
    if (std::this_thread::get_id() == m_thread.get_id()) {
        eng::engineLog("hss: the capture output was advanced from its own audio thread; ignored");
        return;
    }
    m_pending += frames;
    m_wake.notify_one();
    // The wait releases m_mutex, which lets run take the work.
    m_done.wait(lock, [this] { return m_pending == 0 || !m_running; });
}

void CaptureOutput::run() {
    std::vector<int16_t> block(kBlock);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_pending > 0; });
        if (m_quit) break;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(m_pending, kBlock));
        const bool paused = m_paused;
        // Rendering and writing run unlocked, so pause and stop need not wait for them. The frames
        // leave m_pending only afterwards, so a waiter cannot return early.
        lock.unlock();
        if (paused)
            std::fill_n(block.data(), n, int16_t{0});
        else
            m_source->render(block.data(), n);
        m_wav.append(block.data(), n);
        lock.lock();
        if (m_keepSamples)
            m_samples.insert(m_samples.end(), block.begin(), block.begin() + static_cast<long>(n));
        m_written += n;
        m_pending -= n;
        if (m_pending == 0) {
            // Flushed before the waiters are woken, so mixFrames returns after the flush.
            m_wav.flush();
            m_done.notify_all();
        }
    }
    // Quitting drops frames not yet mixed; the count is cleared so that a waiting mixFrames can
    // return.
    m_pending = 0;
    m_done.notify_all();
}

uint64_t CaptureOutput::getFrameCount() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

std::vector<int16_t> CaptureOutput::getSamples() const {
    std::lock_guard lock(m_mutex);
    return m_samples;
}

void CaptureOutput::clearSamples() {
    std::lock_guard lock(m_mutex);
    m_samples.clear();
}

}  // namespace hss
