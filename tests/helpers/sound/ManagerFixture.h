// A sound manager over an in-memory capture output, with a resource folder of real Vorbis files, a fresh
// user-defaults store and a trace capture.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Trace.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "helpers/sound/SoundFX_HSS.h"
#include "hss/backends/CaptureOutput.h"
#include "tests/platform/hss/support/SignalProbe.h"
#include "tests/platform/hss/support/ToneEncoder.h"
#include "tests/support/TempDir.h"

namespace sound::test {

// Gives each sound test its own small world: a temporary folder filled with encoded tones, file
// services pointed at it, and a capture output in place of a device. The manager is made only when
// first asked for, so a test can change the output or the stored switch beforehand. From then on a
// test moves sound time with advance() and judges the outcome by the captured samples and the
// trace lines.
inline constexpr unsigned kRate = 44100;

// The resource files: name below res/ -> tone (seconds, Hz).
struct Resource {
    // Relative to the resource root, folder and ending included. Tests pass the short name:
    // playFX("beep") plays res/sounds/beep.ogg.
    const char* path;
    double seconds;
    double frequency;
};
inline const Resource kResources[] = {
    {"res/sounds/beep.ogg", 0.2, 440.0},           {"res/sounds/hum.ogg", 0.25, 660.0},
    {"res/sounds/voice/en/hello.ogg", 0.3, 550.0}, {"res/sounds/tick.ogg", 0.02, 880.0},
    {"res/music/theme.ogg", 1.0, 330.0},
};

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::UserDefault::setFilePath(m_dir.file("UserDefault.json"));
        eng::FileUtils::getInstance()->setResourceRoot(m_dir.path().string());
        eng::FileUtils::getInstance()->setSearchPaths({""});
        for (const Resource& r : kResources) {
            tovo::test::tones::Tone tone;
            tone.seconds = r.seconds;
            tone.frequency = r.frequency;
            // This is the peak, so a single full sine measures 0.4 / sqrt(2), about 0.283, as RMS
            // in the tests.
            tone.amplitude = 0.4f;
            m_dir.write(r.path, tovo::test::tones::encodeTone(tone));
        }
        m_dir.write("res/sounds/broken.ogg", "RIFF, but not a sound the kit reads");
        // The override has to be in place before the manager is created. A test wanting another
        // output calls useOutput() again before its first manager().
        useOutput(hss::OutputSettings{hss::OutputKind::Capture, "", true});
    }
    void TearDown() override {
        // The manager goes first, while the folder and the trace it works with still exist.
        m_manager.reset();
        hss::setOutputOverride(std::nullopt);
        eng::UserDefault::setFilePath(m_dir.file("UserDefault.json"));  // flushed while its folder exists
        eng::FileUtils::getInstance()->setResourceRoot("");
    }

    static void useOutput(const hss::OutputSettings& settings) { hss::setOutputOverride(settings); }
    // The manager under test, created on first use (so a test can prepare the store first).
    SoundFX_HSS& manager() {
        if (!m_manager) m_manager = std::make_unique<SoundFX_HSS>();
        return *m_manager;
    }
    template <class Manager>
    Manager& create() {
        // The new manager is constructed before any earlier one is destroyed. m_manager owns it,
        // so the returned reference must not be deleted or kept beyond the test.
        auto* made = new Manager();
        m_manager.reset(made);
        return *made;
    }
    // Needs a manager with a speaker. The cast gives null for any output other than a capture, so
    // advance() and samples() belong only in tests that use one.
    hss::CaptureOutput* capture() {
        return dynamic_cast<hss::CaptureOutput*>(manager().getSpeaker()->getOutput());
    }
    void advance(double seconds) { capture()->advanceBy(seconds); }
    tovo::test::tones::Samples samples() { return capture()->getSamples(); }
    // Adding 0.5 rounds to the nearest sample instead of cutting off: 0.2 s is sample 8820.
    static size_t at(double seconds) { return static_cast<size_t>(seconds * kRate + 0.5); }

    // Trace lines of `kind` that carry "key":value.
    std::vector<std::string> traced(const char* kind, const std::string& key = "",
                                    const std::string& value = "") const {
        std::vector<std::string> out;
        for (const std::string& line : m_trace.ofKind(kind)) {
            // The value is compared as raw JSON text, so a string value must be passed with its
            // quotes.
            const std::string field = "\"" + key + "\":" + value;
            const size_t found = line.find(field);
            // The character after the value must end the field. Otherwise a search for handle 1
            // would also match a line with handle 12.
            const bool matches =
                key.empty() || (found != std::string::npos &&
                                (line[found + field.size()] == ',' || line[found + field.size()] == '}'));
            if (matches) out.push_back(line);
        }
        return out;
    }
    size_t tracedForHandle(const char* kind, int handle) const {
        return traced(kind, "handle", std::to_string(handle)).size();
    }

    tovo::test::TempDir m_dir;
    // Capturing starts with the fixture, before the manager exists, so the lines from the
    // manager's creation are included in the counts.
    eng::trace::Capture m_trace;
    std::unique_ptr<SoundFX_HSS> m_manager;
};

}  // namespace sound::test
