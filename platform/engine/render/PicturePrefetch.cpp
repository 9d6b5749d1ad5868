// The prefetch's jobs, each decoded by the first of the threads free for it, in their order.
#include "engine/render/PicturePrefetch.h"

#include <algorithm>
#include <system_error>

namespace eng {

// Decodes a fixed list of pictures on worker threads while the main thread goes on, and hands each
// result over once. Workers walk the job list in order and claim the queued jobs; take() waits for
// a running job or withdraws one that has not started. A job's state changes under the one mutex,
// which is released during a decode. The list must be complete before the first thread starts,
// since workers hold references into it.
PicturePrefetch::PicturePrefetch(std::vector<Source> sources, int threads) {
    m_jobs.reserve(sources.size());
    for (Source& source : sources) m_jobs.push_back(Job{std::move(source)});
    const size_t count = std::min(m_jobs.size(), static_cast<size_t>(std::max(threads, 0)));
    try {
        for (size_t i = 0; i < count; ++i) m_threads.emplace_back(&PicturePrefetch::work, this);
    } catch (const std::system_error&) {
        // Fewer threads (or none: every picture is then left to its caller).
    }
}

PicturePrefetch::~PicturePrefetch() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    // A worker sees the stop flag before its next job, so this waits for at most one decode per
    // thread.
    for (std::thread& thread : m_threads) thread.join();
}

void PicturePrefetch::work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (Job& job : m_jobs) {
        if (m_stopping) return;
        if (job.state != State::Queued) continue;
        job.state = State::Running;
        const std::string bytes = std::move(job.source.bytes);
        lock.unlock();
        Result<Image> image = decodeImageQuietly(bytes, job.source.key);
        Texture2D::Pixels pixels;
        if (image) pixels = Texture2D::preparePixels(std::move(*image));
        lock.lock();
        job.decoded = image.ok();
        job.pixels = std::move(pixels);
        job.state = State::Done;
        m_changed.notify_all();
    }
}

bool PicturePrefetch::take(const std::string& key, Texture2D::Pixels& pixels) {
    std::unique_lock<std::mutex> lock(m_mutex);
    auto job = std::find_if(m_jobs.begin(), m_jobs.end(),
                            [&](const Job& j) { return j.state != State::Taken && j.source.key == key; });
    if (job == m_jobs.end()) return false;
    // Only a running job is waited for; a queued one falls through, is marked taken below, and
    // workers then skip it.
    m_changed.wait(lock, [&] { return job->state != State::Running; });
    const bool finished = job->state == State::Done && job->decoded;
    if (finished) pixels = std::move(job->pixels);
    job->state = State::Taken;
    job->pixels = {};
    std::string().swap(job->source.bytes);
    return finished;
}

void PicturePrefetch::waitForAll() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] {
        return std::none_of(m_jobs.begin(), m_jobs.end(), [this](const Job& j) {
            // With no threads, queued jobs would stay queued forever, so they do not count.
            return j.state == State::Running || (j.state == State::Queued && !m_threads.empty());
        });
    });
}

}  // namespace eng
