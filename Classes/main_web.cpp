// The game's entry point in a browser: the page's host runs GameApp and keeps it running after main.
#include <memory>

#include "Classes/GameApp.h"
#include "web/WebHost.h"

int main() {
    eng::web::WebApp app;
    app.makeApp = [] { return std::make_unique<GameApp>(); };
    return eng::web::runInBrowser(app);
}
