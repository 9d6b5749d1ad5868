// The menu tests' fixture.
#include "tests/Classes/support/MenusFixture.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "helpers/sound/SoundFX_HSS.h"
#include "helpers/svh-utils/SettingsManager.h"
#include "tests/platform/hss/support/ToneEncoder.h"

namespace tovo::test {

namespace {

std::string shortTone(double frequency) {
    tovo::test::tones::Tone tone;
    tone.seconds = 0.05;
    tone.frequency = frequency;
    return tovo::test::tones::encodeTone(tone);
}

}  // namespace

std::string MenusTest::fixtureDir() {
    return (sourceDir() / "tests/Classes/fixtures/menus").string();
}

// The base set-up comes first, since the files below go into its resource folder. The trace is
// cleared last, so a test starts counting from nothing.
void MenusTest::SetUp() {
    UiTest::SetUp();
    if (HasFatalFailure()) return;
    // The fixture folder has to rank behind the resource folder, because writeVariant relies on
    // its own file being found before the fixture of the same name.
    eng::FileUtils::getInstance()->addSearchPath(fixtureDir(), false);
    writePicture("menus/white.png", 16, 16, eng::Color4B{255, 255, 255, 255});
    writeResource("res/sounds/other/click.ogg", shortTone(880.0));
    writeResource("res/sounds/fx-button.ogg", shortTone(660.0));
    writeResource("res/sounds/startgame.ogg", shortTone(440.0));

    // Chosen before the first setting is written, so that each test keeps its settings in its own
    // folder.
    eng::UserDefault::setFilePath(settingsFile());
    SettingsManager& settings = *SettingsManager::getInstance();
    settings.setBool("soundEnabled", true);
    settings.setBool("vibroEnabled", false);
    getSoundManager()->setSfxEnabled(true);
    m_trace.clear();
}

void MenusTest::TearDown() {
    // The sound manager is shared between tests, and a test may have switched the effects off.
    getSoundManager()->setSfxEnabled(true);
    eng::UserDefault::getInstance()->flush();
    UiTest::TearDown();
}

void MenusTest::runFor(double seconds) {
    eng::Director::getInstance()->runFor(seconds);
}

// Half the content size is the centre in the node's own coordinates: a 100 x 40 node gives (50,
// 20), which is then converted to world space.
eng::Vec2 MenusTest::centreOf(const eng::Node* node) {
    const eng::Size& size = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
}

size_t MenusTest::soundsPlayed(const std::string& name) const {
    // The closing .ogg and quote are part of the pattern, so "other/click" cannot match a longer
    // file name that merely starts the same way.
    const std::string field = "\"name\":\"res/sounds/" + name + ".ogg\"";
    size_t count = 0;
    for (const std::string& line : m_trace.ofKind("sound.play")) {
        if (line.find(field) != std::string::npos) ++count;
    }
    return count;
}

void MenusTest::writeVariant(const std::string& fixture, const std::string& name, const std::string& from,
                             const std::string& to) {
    std::string text = TempDir::read(fixtureDir() + "/" + fixture);
    // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
    // again. `from` must not be empty, since an empty string is found at every position and the
    // loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    writeResource(name, text);
}

}  // namespace tovo::test
