// Shared fixture of the menu tests: the headless GL scene of the widget tests, the menus' own small
// resource files, click and effect sounds as real Ogg Vorbis, a fresh settings file, and the trace.
#pragma once

#include <string>

#include "tests/platform/engine/ui/UiTestSupport.h"
#include "engine/base/Trace.h"

namespace tovo::test {

class MenusTest : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the director for `seconds` of virtual time.
    static void runFor(double seconds);
    // The centre of `node` in design (world) coordinates, where a finger would tap it.
    static eng::Vec2 centreOf(const eng::Node* node);
    // The trace lines of sounds started whose file is res/sounds/NAME.ogg.
    size_t soundsPlayed(const std::string& name) const;
    // The settings file of this test.
    std::string settingsFile() const { return m_resources.file("UserDefault.json"); }

    // The fixture folder of the menu tests (scene files).
    static std::string fixtureDir();
    // A scene file of the fixture folder with every `from` replaced by `to`, written below the resource
    // folder under `name` (which the search paths find first).
    void writeVariant(const std::string& fixture, const std::string& name, const std::string& from,
                      const std::string& to);

    eng::trace::Capture m_trace;
};

}  // namespace tovo::test
