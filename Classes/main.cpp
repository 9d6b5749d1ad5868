// The game's native entry point on the desktop: the host runs GameApp.
#include <memory>

#include "Classes/GameApp.h"
#include "engine/base/Log.h"
#include "helpers/LevelManager/LevelManager.h"
#include "host/DesktopHost.h"

int main(int argc, char** argv) {
    eng::host::HostedApp hosted;
    hosted.makeApp = [] {
        eng::systemLog(eng::LogPriority::Debug, "main", "creating the application object");
        return std::make_unique<GameApp>();
    };
    // --start: a registered level straight after launch.
    hosted.start = [](const std::string& name) {
        LevelMgr* levels = LevelMgr::getInstance();
        return levels->m_levels.contains(name) && levels->changeLevel(name) != nullptr;
    };
    return eng::host::runDesktop(argc, argv, hosted);
}
