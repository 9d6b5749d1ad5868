// Window fit, aspect-keeping resizes and the background keys, over SDL.
#include "host/WindowControls.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/window/SDLGLView.h"

namespace eng::host {
namespace {

// Room left for the window's title bar and borders.
constexpr int kDecorations = 48;

SDLGLView* windowView() {
    auto* view = dynamic_cast<SDLGLView*>(Director::getInstance()->getOpenGLView());
    return view != nullptr && !view->isHeadless() ? view : nullptr;
}

// The usable area of the primary display, or nothing when SDL's video does not reach one. A display
// server that has only just started may refuse the first connection, and SDL then quietly falls back to
// its offscreen driver: such an attempt is not taken for the display, and is tried again a few times.
// Video stays initialised after a success, so that the window opens on this same connection.
bool usableDisplayArea(Size& area) {
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) SDL_Delay(100);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) continue;
        const char* driver = SDL_GetCurrentVideoDriver();
        SDL_Rect bounds{};
        const bool ok = driver != nullptr && std::strcmp(driver, "offscreen") != 0 &&
                        SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0;
        if (ok) {
            area = Size(static_cast<float>(bounds.w), static_cast<float>(bounds.h - kDecorations));
            return true;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    systemLog(LogPriority::Warn, "host", "the display does not answer (%s); the window is not fitted to it",
              SDL_GetError());
    return false;
}

}  // namespace

float fitZoom(const Size& frame, const Size& usable, float requested) {
    float zoom = requested > 0.f ? requested : 1.f;
    if (frame.width > 0 && frame.height > 0 && usable.width > 0 && usable.height > 0)
        zoom = std::min({zoom, usable.width / frame.width, usable.height / frame.height});
    return std::max(zoom, 0.05f);
}

int heightForWidth(const Size& frame, int width) {
    if (!(frame.width > 0)) return width;
    return std::max(1, static_cast<int>(std::lround(width * frame.height / frame.width)));
}

void installFittedWindowFactory(Size frame) {
    GLView::setFactory([frame](const std::string& name, const Rect& asked, float zoom) -> GLView* {
        GLView* view = nullptr;
        Rect rect = asked;
        if (frame.width > 0 && frame.height > 0) rect.size = frame;
        if (SDLGLView::isDisplayAvailable()) {
            Size usable;
            const float fitted = usableDisplayArea(usable) ? fitZoom(rect.size, usable, zoom) : zoom;
            if (fitted < zoom)
                engineLog("host: the window is zoomed to %.3f to fit the display's usable %.0fx%.0f", fitted,
                          usable.width, usable.height);
            if (SDLGLView* window = SDLGLView::createWindowed(name, rect, fitted)) {
                if (!window->isHeadless()) SDL_SetWindowResizable(window->getWindow(), SDL_TRUE);
                view = window;
            } else {
                systemLog(LogPriority::Warn, "host", "no window could be opened; running headless");
            }
        }
        if (view == nullptr) view = SDLGLView::createHeadless(name, rect.size);
        return view;
    });
}

WindowControls::WindowControls(Callbacks callbacks) : m_callbacks(std::move(callbacks)) {
    SDL_AddEventWatch(&WindowControls::watch, this);
}

WindowControls::~WindowControls() {
    SDL_DelEventWatch(&WindowControls::watch, this);
}

int WindowControls::watch(void* self, SDL_Event* event) {
    auto* controls = static_cast<WindowControls*>(self);
    if (event->type == SDL_KEYDOWN && !event->key.repeat) {
        if (event->key.keysym.sym == SDLK_F9) controls->m_wantBackground = true;
        if (event->key.keysym.sym == SDLK_F10) controls->m_wantForeground = true;
    } else if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        controls->m_resizedWidth = event->window.data1;
    }
    return 1;
}

void WindowControls::apply() {
    if (m_wantBackground && m_callbacks.background) m_callbacks.background();
    if (m_wantForeground && m_callbacks.foreground) m_callbacks.foreground();
    m_wantBackground = m_wantForeground = false;
    SDLGLView* view = windowView();
    if (m_resizedWidth <= 0 || view == nullptr) return;
    const int width = m_resizedWidth;
    m_resizedWidth = 0;
    const Size& frame = view->getFrameSize();
    const int height = heightForWidth(frame, width);
    int currentW = 0, currentH = 0;
    SDL_GetWindowSize(view->getWindow(), &currentW, &currentH);
    if (currentW != width || currentH != height) SDL_SetWindowSize(view->getWindow(), width, height);
    // The frame in pixels follows the window at the view's zoom, so the design area keeps its visible
    // size and the picture scales with the window.
    const float zoom = view->getFrameZoomFactor() > 0.f ? view->getFrameZoomFactor() : 1.f;
    view->setFrameSize(width / zoom, height / zoom);
    view->getInput().setWindowSize(Size(static_cast<float>(width), static_cast<float>(height)));
}

}  // namespace eng::host
