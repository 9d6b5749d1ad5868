// A stand-in application for the desktop host until the game's own application object is linked in:
// opens the window, shows a coloured screen with a title, and answers taps and the back key.
#pragma once

#include "engine/core/Application.h"

namespace eng::host {

class PreviewApp : public Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

}  // namespace eng::host
