// Where the speaker's mixed audio goes: the output backend interface and the one place that picks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hss {

// Produces mixed 16-bit frames; called on the output's audio thread only.
class SampleSource {
public:
    virtual void render(int16_t* out, size_t frames) = 0;

protected:
    ~SampleSource() = default;
};

struct OutputFormat {
    unsigned frequency = 44100;
    unsigned channels = 1;
};

// One output backend. start/pause/resume/stop are called on the main thread, never while the kit's lock
// is held (the SDL device takes its own lock around every pull).
class Output {
public:
    virtual ~Output() = default;
    virtual const char* name() const = 0;
    // Starts pulling frames from `source` on the audio thread; false with one log line when it cannot.
    virtual bool start(const OutputFormat& format, SampleSource& source) = 0;
    // Halts the pulls; the source's state stays as it is until resume.
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Stops the audio thread; no pull runs once this returns.
    virtual void stop() = 0;
};

enum class OutputKind { Sdl, Null, Capture };

struct OutputSettings {
    OutputKind kind = OutputKind::Sdl;
    std::string capturePath;   // capture: WAV file written as frames are mixed; empty for none
    bool keepSamples = false;  // capture: also keep every mixed sample in memory (tests)
};

// Parses a TOVO_AUDIO value: "sdl" (also empty), "null", "capture:/path/out.wav" ("capture" alone
// writes no file). Anything else: one log line and the SDL device.
OutputSettings parseOutputSettings(std::string_view text);
// The override when one is set, else TOVO_AUDIO. Any thread.
OutputSettings selectOutputSettings();
// Forces the settings of speakers opened from now on (tests and tools); nullopt returns to TOVO_AUDIO.
void setOutputOverride(std::optional<OutputSettings> settings);
// The backend for `settings`.
std::unique_ptr<Output> createOutput(const OutputSettings& settings);

}  // namespace hss
