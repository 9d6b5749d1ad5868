// The level registry and the one place that changes the running scene.
#include "helpers/LevelManager/LevelManager.h"

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"

namespace {

// Length of the cross-fade between two levels.
constexpr float kLevelFadeSeconds = 0.5f;

// Constructing a std::string from a null pointer is undefined behaviour, so null becomes an empty
// string here before the LevelDesc constructor stores it.
std::string orEmpty(char const* text) {
    return text ? std::string(text) : std::string();
}

}  // namespace

LevelDesc::LevelDesc(char const* sceneFile_, char const* loopSound_, char const* enterSound_)
    : sceneFile(orEmpty(sceneFile_)), loopSound(orEmpty(loopSound_)), enterSound(orEmpty(enterSound_)) {}

const LevelDesc LevelDesc::emptyLevel("", "", "");

LevelMgr* LevelMgr::ms_sharedInstance = nullptr;
LevelMgr* g_levelManager = nullptr;

LevelMgr* LevelMgr::getInstance() {
    if (!ms_sharedInstance) ms_sharedInstance = new LevelMgr();
    return ms_sharedInstance;
}

void LevelMgr::addLevelWithName(LevelFactory factory, std::string name) {
    // The assertion does not stop the registration. An empty factory can be stored as well;
    // changeLevel then treats it as a failed build.
    if (m_levels.contains(name)) ENG_ASSERT_LOG();
    m_levels[name] = std::move(factory);
}

eng::Node* LevelMgr::changeLevel(std::string name) {
    auto found = m_levels.find(name);
    if (found == m_levels.end()) {
        ENG_ASSERT_LOG();
        return nullptr;
    }
    // Set before the factory runs, so the factory already sees the new name. After a failed build
    // m_currentName holds the requested name while m_currentLevel still points to the previous
    // level.
    m_currentName = name;
    eng::trace::Event("level.change").add("name", name);
    // Copy the factory: it may register levels itself.
    const LevelFactory factory = found->second;
    // Calling an empty std::function would throw, so an empty factory yields null and takes the
    // same path as a factory that failed.
    eng::Node* level = factory ? factory(name.c_str()) : nullptr;
    if (!level) {
        eng::engineLog("level \"%s\" could not be built; the running scene stays", name.c_str());
        return nullptr;
    }
    changeScene(level);
    return level;
}

void LevelMgr::changeScene(eng::Node* level) {
    if (!level) {
        ENG_ASSERT_LOG();
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(level);
    m_currentLevel = level;
    // A cross-fade needs an outgoing scene; without one, as for the first level, the new scene is
    // installed directly.
    if (director->getRunningScene())
        director->replaceScene(eng::TransitionCrossFade::create(kLevelFadeSeconds, scene));
    else
        director->replaceScene(scene);
}
