// The application object: the one object the engine knows the game by. It launches the game (the
// singletons, the first-run defaults, the window, the design resolution, the search paths, the levels,
// the boot screen, the week's reminders) and passes the app's trips to the background on to the frame
// loop and the sound manager. Main thread only.
#pragma once

#include "engine/core/Application.h"

class GameApp : public eng::Application {
public:
    // Requests an RGBA 8-8-8-8 surface with a 24-bit depth and an 8-bit stencil buffer.
    void initGLContextAttrs() override;
    // The launch sequence; always answers true.
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop, then suspends the sound manager.
    void applicationDidEnterBackground() override;
    // Starts the frame loop again, then resumes the sound manager.
    void applicationWillEnterForeground() override;
};
