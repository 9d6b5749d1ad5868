// Translates SDL input and window events into the engine's input: mouse and touch screens become
// one-by-one touches in design coordinates, Escape and the Android back key the back key, arrow keys tilt
// the accelerometer (one sample a frame, as a phone sends them continuously), and minimising or restoring
// the window calls the host's background and foreground callbacks. Main thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/core/Event.h"

#include <SDL.h>

#include <functional>
#include <map>

namespace eng {

class GLView;
class EventDispatcher;

class SDLInput {
public:
    // What the host wires to the application object; unset callbacks are skipped.
    struct Callbacks {
        std::function<void()> didEnterBackground;
        std::function<void()> willEnterForeground;
        // The window was closed or the system asked the app to quit.
        std::function<void()> quitRequested;
    };

    // Touch id of the mouse's left button; each finger gets the smallest free id from 1 up.
    static constexpr int kMouseTouchId = 0;
    // Tilt of one arrow key, in units of gravity.
    static constexpr double kTilt = 0.5;

    // `view` converts frame points to design points (the director's view when null). `dispatcher`
    // receives the input (the director's when null).
    explicit SDLInput(GLView* view = nullptr, EventDispatcher* dispatcher = nullptr);

    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    bool hasQuitCallback() const { return static_cast<bool>(m_callbacks.quitRequested); }
    // Size of the window in SDL's window coordinates (mouse positions); the frame size by default.
    void setWindowSize(const Size& size) { m_windowSize = size; }

    // Handles one event; answers true when it was one this layer translates.
    bool handleEvent(const SDL_Event& event);

    // The engine key for an SDL key, KEY_NONE for keys without one.
    static EventKeyboard::KeyCode translateKey(SDL_Keycode key);
    // The accelerometer sample the held arrow keys give (flat: 0, 0, -1).
    Acceleration currentTilt() const;
    // Sends currentTilt() stamped `timestamp` (seconds on the director's clock); the dispatcher drops it
    // while the accelerometer is off. The view calls this once per polled frame.
    void sampleTilt(double timestamp);
    bool isInBackground() const { return m_inBackground; }

private:
    GLView* view() const;
    EventDispatcher* dispatcher() const;
    Vec2 windowToDesign(float x, float y) const;
    Vec2 normalizedToDesign(float x, float y) const;
    void handleKey(const SDL_KeyboardEvent& key, bool pressed);
    void enterBackground();
    void enterForeground();
    int touchIdFor(SDL_FingerID finger, bool create);

    GLView* m_view;
    EventDispatcher* m_dispatcher;
    Callbacks m_callbacks;
    Size m_windowSize;
    bool m_mouseDown = false;
    std::map<SDL_FingerID, int> m_fingers;
    bool m_left = false, m_right = false, m_up = false, m_down = false;
    bool m_inBackground = false;
};

}  // namespace eng
