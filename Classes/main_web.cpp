// The game's entry point in a browser: the page's host runs GameApp and keeps it running after main.
#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "Classes/GameApp.h"
#include "engine/core/Director.h"
#include "helpers/DataProvider/DataProvider.h"
#include "helpers/LevelManager/LevelManager.h"
#include "web/WebHost.h"

int main() {
    eng::web::WebApp app;
    // The page's start level ("?start=LEVEL") is opened by the launch itself, in place of the boot screen.
    const std::string startLevel = emscripten_run_script_string("Module.tovoStartLevel || ''");
    app.makeApp = [startLevel] {
        auto game = std::make_unique<GameApp>();
        game->setFirstLevel(startLevel);
        return game;
    };
    app.start = [](const std::string& name) {
        LevelMgr* levels = LevelMgr::getInstance();
        if (!levels->m_levels.contains(name)) return false;
        return levels->m_currentName == name || levels->changeLevel(name) != nullptr;
    };
    return eng::web::runInBrowser(app);
}

// A download through the data provider, as its tasks run (the page's tests: the browser's fetch with the
// provider's statuses, seen in the trace's download.done). An empty `path` downloads into memory. No
// level of the game downloads, so nothing else runs the provider's dispatch step: from the first call
// on, every frame does.
extern "C" EMSCRIPTEN_KEEPALIVE void tovo_web_download(const char* url, const char* path) {
    if (g_dataProvider == nullptr || url == nullptr) return;
    static const bool dispatching = [] {
        eng::Director::getInstance()->addFrameListener([](double) { g_dataProvider->OnUpdate(); });
        return true;
    }();
    (void)dispatching;
    g_dataProvider->GetAsset(url, path, false, nullptr);
}
