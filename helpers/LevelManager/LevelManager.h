// The level registry: maps level names to factories and changes the running scene to a named level.
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace eng {
class Node;
}

// The description handed to every level constructor.
struct LevelDesc {
    // Null pointers count as empty strings.
    LevelDesc(char const* sceneFile, char const* loopSound, char const* enterSound);

    std::string sceneFile;   // scene file (".csb") the level loads; empty: an empty root
    std::string loopSound;   // sound looped while the level is on screen; empty: none
    std::string enterSound;  // sound played once when the entry transition has finished; empty: none

    // Three empty strings.
    static const LevelDesc emptyLevel;
};

// Builds the level called by the given name; returns the new (autoreleased) level node, or null when
// its set-up failed.
using LevelFactory = std::function<eng::Node*(const char* levelName)>;

class LevelMgr {
public:
    // The registry, created empty on first use and never destroyed.
    static LevelMgr* getInstance();

    // Registers `factory` under `name`. A name registered before logs an assertion line and the new
    // factory replaces the old one.
    void addLevelWithName(LevelFactory factory, std::string name);
    // Builds the named level and makes it the running scene from the next frame (a 0.5-s cross-fade
    // when a scene is running). Returns the new level, or null when nothing changed: an unregistered
    // name (assertion line) or a factory that returned null (log line); the running scene stays.
    eng::Node* changeLevel(std::string name);
    // Wraps a ready level in a new scene and replaces the running scene with it (see changeLevel).
    // Null is refused with an assertion line.
    void changeScene(eng::Node* level);

    eng::Node* m_currentLevel = nullptr;           // the level last handed to the engine; not owned
    std::string m_currentName;                     // name of the last registered changeLevel
    std::map<std::string, LevelFactory> m_levels;  // the registry

    static LevelMgr* ms_sharedInstance;

private:
    LevelMgr() = default;
};

// Filled at launch with LevelMgr::getInstance().
extern LevelMgr* g_levelManager;
