// The capture output for headless runs and tests: mixes exactly the audio that the frames ask for, on its
// own audio thread, and writes it to a WAV file (and, for tests, to memory).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hss/backends/Output.h"
#include "hss/backends/WavWriter.h"

namespace hss {

// Nothing is mixed until asked: advance() (once per frame under the virtual clock) hands the audio thread
// the frame's worth of samples and waits until they are mixed and written, so the audio lines up with the
// frames and every run is the same. While the speaker is suspended the time passes as silence.
class CaptureOutput final : public Output {
public:
    // `wavPath` empty: no file. `keepSamples`: every mixed sample is also kept in memory.
    CaptureOutput(std::string wavPath, bool keepSamples);
    ~CaptureOutput() override;

    const char* name() const override { return "capture"; }
    bool start(const OutputFormat& format, SampleSource& source) override;
    void pause() override;
    void resume() override;
    void stop() override;

    // Mixes `seconds` more of every open capture output and returns once it is written. Call once per
    // frame with the frame's dt, from the thread that runs the frames; never from a sound listener.
    static void advance(double seconds);
    // The capture output started last and still running, or null.
    static CaptureOutput* latest();

    // This output alone: `seconds` more audio (rounded on a running total, so 30 frames of 1/30 s make
    // exactly one second), or exactly `frames` frames.
    void advanceBy(double seconds);
    void mixFrames(uint64_t frames);

    // Frames mixed so far; the kept samples (keepSamples) and forgetting them.
    uint64_t getFrameCount() const;
    std::vector<int16_t> getSamples() const;
    void clearSamples();
    const std::string& getPath() const { return m_path; }
    unsigned getFrequency() const { return m_frequency; }

private:
    void run();

    const std::string m_path;
    const bool m_keepSamples;
    unsigned m_frequency = 0;
    SampleSource* m_source = nullptr;
    WavWriter m_wav;  // audio thread only while running
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // work or quit for the audio thread
    std::condition_variable m_done;  // the asked frames are written
    uint64_t m_pending = 0;
    uint64_t m_written = 0;
    bool m_paused = false;
    bool m_running = false;
    bool m_quit = false;
    std::vector<int16_t> m_samples;

    double m_clockSeconds = 0.0;  // advanceBy's running total (caller's thread only)
    uint64_t m_clockFrames = 0;
};

}  // namespace hss
