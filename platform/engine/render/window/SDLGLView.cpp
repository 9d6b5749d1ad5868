// SDL window and GLES2 context set-up, event pumping and presentation.
#include "engine/render/window/SDLGLView.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/GLContext.h"
#include "engine/render/Renderer.h"

#include <GLES2/gl2.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace eng {

namespace {

// Opens one SDL window, visible or offscreen, with an OpenGL ES 2 context, feeds SDL events to the
// input layer and presents finished frames. The factory picks windowed or headless mode, and both
// run through open(), where order matters: hints before SDL video starts, surface attributes
// before the window, the context before any GL use. The destructor undoes whatever open()
// completed, in reverse, so a half-opened view is cleaned up the same way. A process-wide counter
// enforces the single live view.
void setSurfaceAttributes(const GLContextAttrs& attrs) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// Views alive in the process; GL objects belong to one context, so only one may exist.
int g_openViews = 0;

#ifndef __EMSCRIPTEN__
bool envSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}
#endif

}  // namespace

SDLGLView* SDLGLView::create(const Desc& desc) {
    auto* view = new SDLGLView();
    if (!view->open(desc)) {
        // Releasing runs the destructor, which takes down whatever open() had set up before it
        // failed.
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

SDLGLView* SDLGLView::createWindowed(const std::string& title, const Rect& frameRect, float zoom) {
    Desc desc;
    desc.title = title;
    // Only the size of the rectangle matters; its origin is dropped, as open() centres the window.
    desc.frameSize = frameRect.size;
    desc.zoom = zoom;
    desc.mode = Mode::Windowed;
    return create(desc);
}

SDLGLView* SDLGLView::createHeadless(const std::string& title, const Size& frameSize) {
    Desc desc;
    desc.title = title;
    desc.frameSize = frameSize;
    desc.mode = Mode::Headless;
    return create(desc);
}

bool SDLGLView::isDisplayAvailable() {
#ifdef __EMSCRIPTEN__
    return true;  // a page always has its canvas
#else
    if (const char* headless = std::getenv("TOVO_HEADLESS");
        headless && *headless && std::strcmp(headless, "0") != 0) {
        return false;
    }
    if (!envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) return false;
    // The variable may name a server that is not there (an ssh session, a build machine): ask SDL,
    // which falls back to its offscreen driver when no display answers.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool display =
        driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return display;
#endif
}

void SDLGLView::installFactory() {
#ifdef __EMSCRIPTEN__
    // The page's canvas fills the viewport: the view takes its size in CSS pixels, and its drawing
    // buffer is that size at the device's pixel ratio (the frame size the design area follows).
    GLView::setFactory([](const std::string& name, const Rect&, float) -> GLView* {
        double width = 0.0, height = 0.0;
        emscripten_get_element_css_size("#canvas", &width, &height);
        GLView* view =
            createWindowed(name, Rect(0.f, 0.f, static_cast<float>(width), static_cast<float>(height)));
        // The renderer's programs are built now, before the launch's pictures are uploaded: asking a
        // program's status is a round trip, which in the first frame would wait for all those uploads.
        if (view != nullptr) Renderer::getInstance()->warmUp();
        return view;
    });
#else
    GLView::setFactory([](const std::string& name, const Rect& rect, float zoom) -> GLView* {
        if (isDisplayAvailable()) {
            if (GLView* view = createWindowed(name, rect, zoom)) return view;
            engineLog("SDLGLView: no window could be opened; running headless");
        }
        return createHeadless(name, rect.size);
    });
#endif
}

bool SDLGLView::open(const Desc& desc) {
    if (!(desc.frameSize.width >= 1.f && desc.frameSize.height >= 1.f) || desc.frameSize.width > 16384.f ||
        desc.frameSize.height > 16384.f) {
        engineLog("SDLGLView: invalid frame size %.1fx%.1f", desc.frameSize.width, desc.frameSize.height);
        return false;
    }
    if (g_openViews > 0) {
        engineLog("SDLGLView: a view is already open; only one GL view per process");
        return false;
    }
    m_mode = desc.mode;
    const bool headless = m_mode == Mode::Headless;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const char* current = SDL_GetCurrentVideoDriver();
        const bool offscreen = current && std::strcmp(current, "offscreen") == 0;
        if (offscreen != headless) {
            engineLog("SDLGLView: SDL video already runs the %s driver; cannot open a %s view",
                      current ? current : "unknown", headless ? "headless" : "windowed");
            return false;
        }
    }
    if (headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    } else {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // the environment's choice, or SDL's own order
    }
    // Touches arrive as touches only; the translation layer makes its own touch of the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        engineLog("SDLGLView: SDL video does not start: %s", SDL_GetError());
        return false;
    }
    m_videoInitialised = true;
    if (!headless && std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0) {
        // Without a display SDL falls back to its offscreen driver: that is a headless view.
        engineLog("SDLGLView: no display; the window is an offscreen surface");
        m_mode = Mode::Headless;
    }

    const float zoom = (m_mode == Mode::Windowed && desc.zoom > 0.f) ? desc.zoom : 1.f;
    const int width = static_cast<int>(std::lround(desc.frameSize.width * zoom));
    const int height = static_cast<int>(std::lround(desc.frameSize.height * zoom));
    const GLContextAttrs attrs = desc.useAppContextAttrs ? GLView::getGLContextAttrs() : desc.attrs;
    Uint32 flags = SDL_WINDOW_OPENGL;
    flags |= m_mode == Mode::Windowed ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
#ifdef __EMSCRIPTEN__
    // The canvas's drawing buffer at the device's pixel ratio; resizable, so that SDL keeps it at the
    // canvas's size times the ratio when the page is resized or rotated (the host then follows).
    flags |= SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
#endif

    setSurfaceAttributes(attrs);
    m_window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, flags);
    if (m_window) m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        // Some configurations have no depth or stencil buffer; the 2D renderer needs neither.
        const std::string firstError = SDL_GetError();
        if (m_window) SDL_DestroyWindow(m_window);
        GLContextAttrs plain = attrs;
        plain.depthBits = plain.stencilBits = 0;
        setSurfaceAttributes(plain);
        m_window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                    height, flags);
        if (m_window) m_context = SDL_GL_CreateContext(m_window);
        if (!m_context) {
            engineLog("SDLGLView: no OpenGL ES 2 context (%s driver): %s", SDL_GetCurrentVideoDriver(),
                      firstError.c_str());
            return false;
        }
    }
    SDL_GL_MakeCurrent(m_window, m_context);
    SDL_GL_SetSwapInterval(0);  // the director paces frames
    ++g_openViews;
    glcontext::notifyCreated();

    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(m_window, &windowW, &windowH);
    m_input.setWindowSize(Size(static_cast<float>(windowW), static_cast<float>(windowH)));
#ifdef __EMSCRIPTEN__
    initView(desc.title, getDrawableSize(), zoom);
#else
    initView(desc.title, desc.frameSize, zoom);
#endif
    engineLog("SDLGLView: %s %dx%d on %s (%s)", m_mode == Mode::Windowed ? "window" : "headless surface",
              width, height, reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              SDL_GetCurrentVideoDriver());
    return true;
}

SDLGLView::~SDLGLView() {
    if (m_context) {
        // The context is made current before the notice goes out, so GL calls made in response
        // still reach it. It is then unbound before being deleted, and the window and SDL video
        // follow last.
        SDL_GL_MakeCurrent(m_window, m_context);
        glcontext::notifyDestroyed();
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(m_context);
        --g_openViews;
    }
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_videoInitialised) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Size SDLGLView::getDrawableSize() const {
    int w = 0, h = 0;
    // Without a window both values stay zero. With one, the drawable can have more pixels than the
    // window size suggests on high-density displays.
    if (m_window) SDL_GL_GetDrawableSize(m_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SDLGLView::pollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // The offscreen surface is never shown, so its window events say nothing about the app.
        if (event.type == SDL_WINDOWEVENT && m_mode == Mode::Headless) continue;
        const bool quit = event.type == SDL_QUIT ||
                          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
        // Quit requests also pass through the input layer first; the view ends itself only when no
        // quit callback is installed there.
        m_input.handleEvent(event);
        if (quit && !m_input.hasQuitCallback()) GLView::end();
    }
    // The director's clock keeps virtual-time runs deterministic.
    m_input.sampleTilt(Director::getInstance()->getTotalTime());
}

void SDLGLView::swapBuffers() {
    if (m_window && m_context) SDL_GL_SwapWindow(m_window);
}

void SDLGLView::end() {
    GLView::end();
    // Hides the window without destroying it; the window and its context last until the destructor
    // runs.
    if (m_window && m_mode == Mode::Windowed) SDL_HideWindow(m_window);
}

}  // namespace eng
