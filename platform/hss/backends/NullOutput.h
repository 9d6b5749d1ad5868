// The null output: mixes in real time on its own thread and discards the audio (no device needed).
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "hss/backends/Output.h"

namespace hss {

// Pulls 10-ms blocks at the pace of the wall clock, so sounds start, play and end as on a device.
class NullOutput final : public Output {
public:
    ~NullOutput() override { stop(); }

    const char* name() const override { return "null"; }
    bool start(const OutputFormat& format, SampleSource& source) override;
    void pause() override;
    void resume() override;
    void stop() override;

private:
    void run();

    SampleSource* m_source = nullptr;
    size_t m_blockFrames = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_paused = false;
    bool m_quit = false;
};

}  // namespace hss
