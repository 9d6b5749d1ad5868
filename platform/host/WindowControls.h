// The desktop window's fit and keys: the window opens scaled to fit the display it opens on, keeps the
// frame's aspect when resized (so the fixed-width design area keeps its visible height), and two keys
// send the app to the background and back. Main thread.
#pragma once

#include <functional>

#include "engine/base/Math.h"

union SDL_Event;

namespace eng::host {

// The key that sends the app to the background, and the one that brings it back.
inline constexpr const char* kBackgroundKeyName = "F9";
inline constexpr const char* kForegroundKeyName = "F10";

// The zoom that shows a `frame` whole inside `usable` (the display's usable area less the window's
// decorations): `requested` when it fits, smaller otherwise; never above `requested` nor zero.
float fitZoom(const Size& frame, const Size& usable, float requested);

// The window height that keeps the frame's aspect at `width`.
int heightForWidth(const Size& frame, int width);

// Installs the view factory: a window zoomed by fitZoom on the primary display when a display answers,
// else the headless surface. A positive `frame` replaces the frame size the app asks for (--size).
void installFittedWindowFactory(Size frame);

class WindowControls {
public:
    struct Callbacks {
        std::function<void()> background;
        std::function<void()> foreground;
    };
    // Watches SDL's events for the two keys and for resizes of the director's window.
    explicit WindowControls(Callbacks callbacks);
    ~WindowControls();
    WindowControls(const WindowControls&) = delete;
    WindowControls& operator=(const WindowControls&) = delete;

    // Applies what the events asked for since the last call: background or foreground, and a resize
    // (the window's height follows its width; the frame follows the window). Call once a frame.
    void apply();

private:
    static int watch(void* self, SDL_Event* event);
    Callbacks m_callbacks;
    bool m_wantBackground = false;
    bool m_wantForeground = false;
    int m_resizedWidth = 0;
};

}  // namespace eng::host
