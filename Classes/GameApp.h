// The application object: the one object the engine knows the game by. It launches the game (the
// singletons, the first-run defaults, the window, the design resolution, the search paths, the levels,
// the boot screen, the week's reminders) and passes the app's trips to the background on to the frame
// loop and the sound manager. Main thread only.
#pragma once

#include <string>
#include <utility>

#include "engine/core/Application.h"

class GameApp : public eng::Application {
public:
    // The level the launch opens in place of the boot screen (a host's start level): the boot screen is
    // then not built only to be replaced before its first frame. Empty, the name of no level, or a level
    // whose set-up fails: the boot screen.
    void setFirstLevel(std::string name) { m_firstLevel = std::move(name); }

    // Requests an RGBA 8-8-8-8 surface with a 24-bit depth and an 8-bit stencil buffer.
    void initGLContextAttrs() override;
    // The launch sequence; always answers true.
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop, then suspends the sound manager.
    void applicationDidEnterBackground() override;
    // Starts the frame loop again, then resumes the sound manager.
    void applicationWillEnterForeground() override;

private:
    std::string m_firstLevel;
};
