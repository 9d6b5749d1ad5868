// The GLView over SDL2 with an OpenGL ES 2 context: a real window when a display exists, or the same
// code headless through SDL's offscreen video driver (EGL on Mesa's software renderer).
// Limits: one view per process at a time (a second is refused); SDL's video driver cannot change while
// SDL video runs.
// Main thread only.
#pragma once

#include "engine/core/GLView.h"
#include "engine/render/window/SDLInput.h"

#include <SDL.h>

#include <string>

namespace eng {

class SDLGLView : public GLView {
public:
    enum class Mode { Windowed, Headless };

    struct Desc {
        std::string title = "tovosport";
        // Frame size in pixels (the surface drawn to).
        Size frameSize{640.f, 1136.f};
        // Desktop window zoom: the window shows the frame scaled by this factor (windowed mode only).
        float zoom = 1.f;
        Mode mode = Mode::Headless;
        // Surface bits; GLView::getGLContextAttrs() when unset.
        bool useAppContextAttrs = true;
        GLContextAttrs attrs;
    };

    // Opens the window (or the offscreen surface) and makes its GL context current. Autoreleased; null
    // with one log line when SDL or GL cannot provide it.
    static SDLGLView* create(const Desc& desc);
    static SDLGLView* createWindowed(const std::string& title, const Rect& frameRect, float zoom = 1.f);
    static SDLGLView* createHeadless(const std::string& title, const Size& frameSize);

    // True when a windowing system can be reached: TOVO_HEADLESS is not set to a non-empty value other
    // than "0", DISPLAY or WAYLAND_DISPLAY is set, and SDL's video starts on a real display driver with
    // it. Main thread.
    static bool isDisplayAvailable();
    // Installs the GLView factory: windowed when a display is available, headless otherwise.
    static void installFactory();

    ~SDLGLView() override;

    bool isOpenGLReady() override { return m_context != nullptr; }
    // Translates pending SDL events through getInput(), then sends the frame's tilt sample stamped with
    // the director's clock; a quit request closes the view unless the host's quit callback is set.
    void pollEvents() override;
    void swapBuffers() override;
    void end() override;

    bool isHeadless() const { return m_mode == Mode::Headless; }
    SDLInput& getInput() { return m_input; }
    SDL_Window* getWindow() const { return m_window; }
    // Size of the GL drawable in pixels.
    Size getDrawableSize() const;

private:
    SDLGLView() = default;
    bool open(const Desc& desc);

    Mode m_mode = Mode::Headless;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    bool m_videoInitialised = false;
    SDLInput m_input{this};
};

}  // namespace eng
