// The application base: the one object the host knows the game by. Main thread only.
#pragma once

namespace eng {

class Application {
public:
    // Registers this object as the instance (the last one constructed wins).
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application object, or null before one exists.
    static Application* getInstance();

    // Asked before the window exists for the rendering-surface attributes (GLView::setGLContextAttrs).
    virtual void initGLContextAttrs() {}
    // Launching is finished; answers whether the app can run.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Runs the app: initGLContextAttrs, applicationDidFinishLaunching, then frames until the director
    // ends or the view asks to close. Returns the process exit code (1 when launching failed).
    int run();
};

}  // namespace eng
