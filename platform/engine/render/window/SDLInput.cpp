// SDL event translation: touches, keys, tilt and window state.
#include "engine/render/window/SDLInput.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/GLView.h"

#include <algorithm>
#include <cmath>

namespace eng {

using KeyCode = EventKeyboard::KeyCode;

// Turns SDL events into calls on the event dispatcher and the host's callbacks. handleEvent is the
// entry point: it converts positions to design coordinates, gives pointers touch ids and passes
// keys to handleKey. Arrow keys also set held flags that sampleTilt later reads through
// currentTilt, so tilt depends on the state at sampling time and not on the number of key events.
// The view and dispatcher are looked up on each use, which lets a null argument fall back to
// whatever the director holds at that moment. Entering the background drops the pointer state, and
// later moves and releases of those pointers are ignored.
SDLInput::SDLInput(GLView* view, EventDispatcher* dispatcher) : m_view(view), m_dispatcher(dispatcher) {}

GLView* SDLInput::view() const {
    return m_view ? m_view : Director::getInstance()->getOpenGLView();
}

EventDispatcher* SDLInput::dispatcher() const {
    return m_dispatcher ? m_dispatcher : Director::getInstance()->getEventDispatcher();
}

// Scales a mouse position from SDL window units to frame units before the view converts it, as the
// two differ on high-density screens. With a frame of 2000 x 1000 and a window of 1000 x 500, the
// mouse at (100, 50) becomes frame point (200, 100). Without a view the input comes back
// unchanged.
Vec2 SDLInput::windowToDesign(float x, float y) const {
    GLView* v = view();
    if (!v) return {x, y};
    const Size frame = v->getFrameSize();
    // Until a window size is known the frame stands in for it, which makes both factors 1. The
    // checks below also keep a zero-sized frame from causing a division by zero.
    const Size window = (m_windowSize.width > 0 && m_windowSize.height > 0) ? m_windowSize : frame;
    const float sx = window.width > 0 ? frame.width / window.width : 1.f;
    const float sy = window.height > 0 ? frame.height / window.height : 1.f;
    return v->convertFrameToDesign(Vec2(x * sx, y * sy));
}

// SDL gives finger positions as fractions of the window, so the frame size alone is enough: (0.5,
// 0.25) on a 2000 x 1000 frame is frame point (1000, 250).
Vec2 SDLInput::normalizedToDesign(float x, float y) const {
    GLView* v = view();
    if (!v) return {x, y};
    const Size frame = v->getFrameSize();
    return v->convertFrameToDesign(Vec2(x * frame.width, y * frame.height));
}

// Looks up the touch id of a finger; an unknown finger gets a new id when `create` is set and -1
// otherwise.
int SDLInput::touchIdFor(SDL_FingerID finger, bool create) {
    if (auto it = m_fingers.find(finger); it != m_fingers.end()) return it->second;
    if (!create) return -1;
    // Starts at 1 because 0 is the mouse's id. With ids 1, 2 and 3 in use and 2 lifted, the next
    // finger gets 2.
    int id = 1;
    while (std::any_of(m_fingers.begin(), m_fingers.end(),
                       [id](const auto& entry) { return entry.second == id; })) {
        ++id;
    }
    m_fingers[finger] = id;
    return id;
}

bool SDLInput::handleEvent(const SDL_Event& event) {
    EventDispatcher* events = dispatcher();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL also makes mouse events out of touches. They are skipped here, as the finger
            // events below already report the same contact.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return false;
            m_mouseDown = true;
            if (events)
                events->dispatchTouchesBegan(kMouseTouchId, windowToDesign(event.button.x, event.button.y));
            return true;
        case SDL_MOUSEMOTION:
            // Motion counts only while the left button is held, so plain hovering sends nothing.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) return false;
            if (events)
                events->dispatchTouchesMoved(kMouseTouchId, windowToDesign(event.motion.x, event.motion.y));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                !m_mouseDown) {
                return false;
            }
            m_mouseDown = false;
            if (events)
                events->dispatchTouchesEnded(kMouseTouchId, windowToDesign(event.button.x, event.button.y));
            return true;
        case SDL_FINGERDOWN: {
            const int id = touchIdFor(event.tfinger.fingerId, true);
            if (events)
                events->dispatchTouchesBegan(id, normalizedToDesign(event.tfinger.x, event.tfinger.y));
            return true;
        }
        case SDL_FINGERMOTION: {
            const int id = touchIdFor(event.tfinger.fingerId, false);
            // A finger without an id has no touch in progress, for example because enterBackground
            // cleared the map while it was down.
            if (id < 0) return false;
            if (events)
                events->dispatchTouchesMoved(id, normalizedToDesign(event.tfinger.x, event.tfinger.y));
            return true;
        }
        case SDL_FINGERUP: {
            const int id = touchIdFor(event.tfinger.fingerId, false);
            if (id < 0) return false;
            // The id is released before the dispatch; the local copy still names the touch that
            // ends.
            m_fingers.erase(event.tfinger.fingerId);
            if (events)
                events->dispatchTouchesEnded(id, normalizedToDesign(event.tfinger.x, event.tfinger.y));
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Key events count as handled even when they are repeats or have no engine key.
            handleKey(event.key, event.type == SDL_KEYDOWN);
            return true;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    enterBackground();
                    return true;
                // SHOWN can also arrive without an earlier hide; enterForeground ignores it then.
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    enterForeground();
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Later mouse positions are scaled against this new size.
                    m_windowSize =
                        Size(static_cast<float>(event.window.data1), static_cast<float>(event.window.data2));
                    return true;
                case SDL_WINDOWEVENT_CLOSE:
                    // By default SDL sends SDL_QUIT after the last window closes, so the host's
                    // callback must cope with running for both events.
                    if (m_callbacks.quitRequested) m_callbacks.quitRequested();
                    return true;
                default:
                    return false;
            }
        case SDL_APP_DIDENTERBACKGROUND:
            enterBackground();
            return true;
        case SDL_APP_WILLENTERFOREGROUND:
            enterForeground();
            return true;
        case SDL_QUIT:
            if (m_callbacks.quitRequested) m_callbacks.quitRequested();
            return true;
        default:
            return false;
    }
}

void SDLInput::handleKey(const SDL_KeyboardEvent& key, bool pressed) {
    const SDL_Keycode sym = key.keysym.sym;
    // Points at the held flag of an arrow key, null for other keys. Arrows are still dispatched as
    // ordinary keys below.
    bool* tilt = sym == SDLK_LEFT    ? &m_left
                 : sym == SDLK_RIGHT ? &m_right
                 : sym == SDLK_UP    ? &m_up
                 : sym == SDLK_DOWN  ? &m_down
                                     : nullptr;
    // Auto-repeat is dropped, so a held key gives one press and one release.
    if (key.repeat) return;
    if (tilt) *tilt = pressed;  // sent by sampleTilt, once a frame
    const KeyCode code = translateKey(sym);
    EventDispatcher* events = dispatcher();
    if (code != KeyCode::KEY_NONE && events) events->dispatchKeyEvent(code, pressed);
}

void SDLInput::sampleTilt(double timestamp) {
    EventDispatcher* events = dispatcher();
    if (!events) return;
    const Acceleration a = currentTilt();
    events->dispatchAcceleration(a.x, a.y, a.z, timestamp);
}

// Opposite keys cancel out. Right alone gives x = 0.5 and z = -sqrt(0.75), about -0.866, which
// keeps the vector at a length of 1 g.
Acceleration SDLInput::currentTilt() const {
    Acceleration a;
    a.x = (m_right ? kTilt : 0.0) - (m_left ? kTilt : 0.0);
    a.y = (m_up ? kTilt : 0.0) - (m_down ? kTilt : 0.0);
    // The clamp keeps the root real if kTilt is ever raised so far that two keys exceed 1 g.
    a.z = -std::sqrt(std::max(0.0, 1.0 - a.x * a.x - a.y * a.y));
    return a;
}

void SDLInput::enterBackground() {
    // Several events can report the same change; the flag lets the host hear of it once.
    if (m_inBackground) return;
    m_inBackground = true;
    // Pointer state goes first, then the dispatcher's touches, and the host is called last, when
    // no touch is left in progress.
    m_mouseDown = false;
    m_fingers.clear();
    if (EventDispatcher* events = dispatcher()) events->cancelAllTouches();
    if (m_callbacks.didEnterBackground) m_callbacks.didEnterBackground();
}

void SDLInput::enterForeground() {
    if (!m_inBackground) return;
    m_inBackground = false;
    if (m_callbacks.willEnterForeground) m_callbacks.willEnterForeground();
}

// The range checks rely on both enums listing letters, digits and F1 to F12 without gaps: SDLK_c
// is SDLK_a + 2 and so becomes KEY_A + 2. Left and right modifiers share one engine key.
KeyCode SDLInput::translateKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_0) + (key - SDLK_0));
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_F1) + (key - SDLK_F1));
    }
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::KEY_BACK;
        case SDLK_PAUSE:
            return KeyCode::KEY_PAUSE;
        case SDLK_PRINTSCREEN:
            return KeyCode::KEY_PRINT;
        case SDLK_BACKSPACE:
            return KeyCode::KEY_BACKSPACE;
        case SDLK_TAB:
            return KeyCode::KEY_TAB;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::KEY_RETURN;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return KeyCode::KEY_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return KeyCode::KEY_CTRL;
        case SDLK_LALT:
        case SDLK_RALT:
            return KeyCode::KEY_ALT;
        case SDLK_MENU:
            return KeyCode::KEY_MENU;
        case SDLK_HOME:
            return KeyCode::KEY_HOME;
        case SDLK_END:
            return KeyCode::KEY_END;
        case SDLK_INSERT:
            return KeyCode::KEY_INSERT;
        case SDLK_DELETE:
            return KeyCode::KEY_DELETE;
        case SDLK_PAGEUP:
            return KeyCode::KEY_PG_UP;
        case SDLK_PAGEDOWN:
            return KeyCode::KEY_PG_DOWN;
        case SDLK_LEFT:
            return KeyCode::KEY_LEFT_ARROW;
        case SDLK_RIGHT:
            return KeyCode::KEY_RIGHT_ARROW;
        case SDLK_UP:
            return KeyCode::KEY_UP_ARROW;
        case SDLK_DOWN:
            return KeyCode::KEY_DOWN_ARROW;
        case SDLK_SPACE:
            return KeyCode::KEY_SPACE;
        default:
            return KeyCode::KEY_NONE;
    }
}

}  // namespace eng
