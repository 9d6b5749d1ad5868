// Pictures decoded ahead of their first use on a few background threads, from bytes the main thread has
// read: the decoding of a launch's pictures overlaps the rest of its set-up.
#pragma once

#include "engine/render/Texture2D.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {

class PicturePrefetch {
public:
    struct Source {
        std::string key;  // what take() asks by (the cache's full path)
        std::string bytes;
    };

    // Starts decoding the sources, in their order, on `threads` background threads (none: nothing is
    // decoded until taken back). A decode that fails logs nothing: the caller's own decode names the file.
    PicturePrefetch(std::vector<Source> sources, int threads);
    // Drops what was not taken; waits for the decodes under way.
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    // Takes the finished pixels of `key` out into `pixels` (each key is taken once); waits for a decode
    // under way. False when `key` was not prefetched, when its decode had not started (it is taken back:
    // the caller decodes it) or when it failed. Main thread.
    bool take(const std::string& key, Texture2D::Pixels& pixels);
    // Blocks until no source is waiting or being decoded.
    void waitForAll();

private:
    enum class State { Queued, Running, Done, Taken };
    struct Job {
        Source source;
        State state = State::Queued;
        bool decoded = false;  // when Done: the decode succeeded, and `pixels` holds its picture
        Texture2D::Pixels pixels;
    };

    void work();

    std::mutex m_mutex;
    std::condition_variable m_changed;  // a job finished
    std::vector<Job> m_jobs;            // never resized once made: the workers hold pointers into it
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace eng
