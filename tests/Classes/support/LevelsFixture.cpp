// The menu level tests' fixture.
#include "tests/Classes/support/LevelsFixture.h"

#include <cstdlib>

#include "Classes/LocaManager.h"
#include "Classes/ScAbout.h"
#include "Classes/SelectorLevel.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Layer.h"
#include "helpers/LevelManager/LevelManager.h"
#include "helpers/svh-utils/UtilsGeneric.h"

namespace tovo::test {

namespace {

constexpr const char* kDayLevels[] = {"sc-01-cat",   "sc-02-rabbit", "sc-03-fox",  "sc-04-koala",
                                      "sc-05-panda", "sc-06-dog",    "sc-07-tiger"};

// Registers once per process: the registry lives as long as the process.
void registerLevels() {
    LevelMgr& registry = *LevelMgr::getInstance();
    // The selector is the first name added below, so finding it means an earlier test has already
    // filled the registry.
    if (registry.m_levels.count("sc-00-selector") != 0) return;
    registry.addLevelWithName(&SelectorLevel::createLevel, "sc-00-selector");
    registry.addLevelWithName(&ScAbout::createLevel, "sc-about");
    for (const char* day : kDayLevels) {
        // A lambda without captures converts to the same plain function pointer type as the
        // createLevel functions. An empty layer is enough for a change to a weekday to succeed
        // without that day's resources.
        registry.addLevelWithName([](const char*) -> eng::Node* { return eng::Layer::create(); }, day);
    }
}

// Searches the text instead of parsing JSON: key "name" on a line holding "name":"sc-about" gives
// sc-about. It finds string values only, written without a space after the colon, and an absent
// key gives an empty string.
std::string field(const std::string& line, const std::string& key) {
    const std::string marker = "\"" + key + "\":\"";
    const size_t at = line.find(marker);
    if (at == std::string::npos) return {};
    const size_t begin = at + marker.size();
    return line.substr(begin, line.find('"', begin) - begin);
}

}  // namespace

void LevelsTest::SetUp() {
    ::setenv("TOVO_URL_OPENER", "none", 1);
    MenusTest::SetUp();
    // A fatal failure inside the base SetUp returns only from that function, so it has to be
    // checked before going on.
    if (HasFatalFailure()) return;
    eng::Director::getInstance()->setAnimationInterval(1.0 / 30.0);
    // The scale is shared by the whole process, hence saved here and put back in TearDown.
    m_savedSkeletonScale = UtilsGeneric::selectedResource.skeletonScale;
    UtilsGeneric::selectedResource.skeletonScale = 1.f;
    registerLevels();
    useLanguage("en");
    m_trace.clear();
}

void LevelsTest::TearDown() {
    UtilsGeneric::selectedResource.skeletonScale = m_savedSkeletonScale;
    // The registry outlives the test, so the pointer is cleared to keep this test's level out of
    // the next one.
    LevelMgr::getInstance()->m_currentLevel = nullptr;
    MenusTest::TearDown();
}

void LevelsTest::useLanguage(const std::string& code) {
    LocaManager::getInstance()->setLangCode(code, "");
}

eng::Node* LevelsTest::enterLevel(const std::string& name) {
    eng::Node* level = LevelMgr::getInstance()->changeLevel(name);
    // At the 1/30 s interval from SetUp this is about 21 frames, 15 of them for the fade.
    runFor(0.7);  // the 0.5-s cross-fade and a frame or two
    return level;
}

SelectorLevel* LevelsTest::enterSelector() {
    // The cast gives null when the registry answers null or a level of another class.
    auto* level = dynamic_cast<SelectorLevel*>(enterLevel("sc-00-selector"));
    // Cleared after the change, so that levelChanges() reports only what the test itself causes
    // and not this entry.
    m_trace.clear();
    return level;
}

ScAbout* LevelsTest::enterAbout() {
    auto* level = dynamic_cast<ScAbout*>(enterLevel("sc-about"));
    m_trace.clear();
    return level;
}

eng::Node* LevelsTest::currentLevel() {
    return LevelMgr::getInstance()->m_currentLevel;
}

void LevelsTest::pressAndRelease(eng::EventKeyboard::KeyCode code) {
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    events->dispatchKeyEvent(code, true);
    events->dispatchKeyEvent(code, false);
}

std::vector<std::string> LevelsTest::levelChanges() const {
    std::vector<std::string> names;
    for (const std::string& line : m_trace.ofKind("level.change")) names.push_back(field(line, "name"));
    return names;
}

std::vector<std::string> LevelsTest::urlsOpened() const {
    std::vector<std::string> urls;
    for (const std::string& line : m_trace.ofKind("url.open")) urls.push_back(field(line, "url"));
    return urls;
}

eng::Node* LevelsTest::find(const std::string& name) {
    eng::Node* level = currentLevel();
    // No running level and no node of that name both answer null.
    return level != nullptr ? level->findDescendantByName(name) : nullptr;
}

}  // namespace tovo::test
