// The application base and its run loop.
#include "engine/core/Application.h"

#include "engine/core/Director.h"
#include "engine/core/GLView.h"

namespace eng {
namespace {
Application* g_application = nullptr;
}

Application::Application() {
    g_application = this;
}

Application::~Application() {
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() {
    return g_application;
}

int Application::run() {
    initGLContextAttrs();
    if (!applicationDidFinishLaunching()) return 1;
    Director* director = Director::getInstance();
    for (;;) {
        GLView* view = director->getOpenGLView();
        if (view && view->windowShouldClose()) break;
        const bool ending = director->isEnded();
        director->mainLoop();  // after end() this one tears the scene down
        if (ending) break;
    }
    return 0;
}

}  // namespace eng
