// The one place that picks the output backend: TOVO_AUDIO, or the override set by tests and tools.
#include <cstdlib>
#include <mutex>
#include <string>

#include "engine/base/Log.h"
#include "hss/backends/CaptureOutput.h"
#include "hss/backends/NullOutput.h"
#include "hss/backends/Output.h"
#include "hss/backends/SdlOutput.h"

namespace hss {
namespace {

// Guards g_override, which may be set on one thread while another opens a speaker.
std::mutex g_overrideMutex;
std::optional<OutputSettings> g_override;

}  // namespace

OutputSettings parseOutputSettings(std::string_view text) {
    OutputSettings settings;
    constexpr std::string_view kCapture = "capture";
    if (text.empty() || text == "sdl") {
        settings.kind = OutputKind::Sdl;
    } else if (text == "null") {
        settings.kind = OutputKind::Null;
    } else if (text == kCapture || text.starts_with("capture:")) {
        settings.kind = OutputKind::Capture;
        // Bare "capture" has nothing at the index after the colon, and substr would throw there.
        // "capture:" passes the test and yields an empty path, so no file; "capture:/tmp/a.wav"
        // yields "/tmp/a.wav".
        if (text.size() > kCapture.size())
            settings.capturePath = std::string(text.substr(kCapture.size() + 1));
    } else {
        // The length is passed along because a string_view need not end in a null. The settings
        // keep their default kind, the SDL device.
        eng::engineLog("hss: unknown audio output \"%.*s\" (sdl, null or capture:FILE); using sdl",
                       static_cast<int>(text.size()), text.data());
    }
    return settings;
}

OutputSettings selectOutputSettings() {
    {
        std::lock_guard lock(g_overrideMutex);
        // The copy is made under the lock, so the setter cannot change the strings midway.
        if (g_override) return *g_override;
    }
    const char* value = std::getenv("TOVO_AUDIO");
    // getenv gives null for an unset variable, and a string_view cannot be built from null.
    return parseOutputSettings(value ? value : "");
}

void setOutputOverride(std::optional<OutputSettings> settings) {
    std::lock_guard lock(g_overrideMutex);
    g_override = std::move(settings);
}

std::unique_ptr<Output> createOutput(const OutputSettings& settings) {
    switch (settings.kind) {
        case OutputKind::Null:
            return std::make_unique<NullOutput>();
        case OutputKind::Capture:
            return std::make_unique<CaptureOutput>(settings.capturePath, settings.keepSamples);
        case OutputKind::Sdl:
            // Leaves the switch for the return below, which also serves a kind outside the enum.
            break;
    }
    return std::make_unique<SdlOutput>();
}

}  // namespace hss
