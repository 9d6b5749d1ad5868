// Events handed to listeners: touch, keyboard and acceleration. Main thread only.
#pragma once

#include "engine/core/Ref.h"

namespace eng {

class Node;
class Touch;

class Event {
public:
    enum class Type { TOUCH, KEYBOARD, ACCELERATION };

    explicit Event(Type type) : m_type(type) {}
    virtual ~Event() = default;

    Type getType() const { return m_type; }
    // The node of the scene-graph listener being called (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return m_currentTarget; }
    void setCurrentTarget(Node* node) { m_currentTarget = node; }
    // Stops the event from reaching further listeners.
    void stopPropagation() { m_stopped = true; }
    bool isStopped() const { return m_stopped; }

private:
    Type m_type;
    Node* m_currentTarget = nullptr;
    bool m_stopped = false;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    EventTouch(EventCode code, Touch* touch) : Event(Type::TOUCH), m_code(code), m_touch(touch) {}
    EventCode getEventCode() const { return m_code; }
    Touch* getTouch() const { return m_touch; }

private:
    EventCode m_code;
    Touch* m_touch;
};

class EventKeyboard : public Event {
public:
    // Key codes; the device's back key shares the escape key's code.
    // clang-format off
    enum class KeyCode {
        KEY_NONE = 0,
        KEY_PAUSE,
        KEY_PRINT,
        KEY_ESCAPE,
        KEY_BACK = KEY_ESCAPE,
        KEY_BACKSPACE,
        KEY_TAB,
        KEY_RETURN,
        KEY_ENTER = KEY_RETURN,
        KEY_SHIFT,
        KEY_CTRL,
        KEY_ALT,
        KEY_MENU,
        KEY_HOME,
        KEY_END,
        KEY_INSERT,
        KEY_DELETE,
        KEY_PG_UP,
        KEY_PG_DOWN,
        KEY_LEFT_ARROW,
        KEY_RIGHT_ARROW,
        KEY_UP_ARROW,
        KEY_DOWN_ARROW,
        KEY_SPACE,
        KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
        KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
        KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
        KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
    };
    // clang-format on

    EventKeyboard(KeyCode code, bool pressed) : Event(Type::KEYBOARD), m_code(code), m_pressed(pressed) {}
    KeyCode getKeyCode() const { return m_code; }
    bool isPressed() const { return m_pressed; }

private:
    KeyCode m_code;
    bool m_pressed;
};

// One accelerometer sample in units of gravity; timestamp in seconds.
struct Acceleration {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION), m_acc(acc) {}
    Acceleration* getAcceleration() { return &m_acc; }

private:
    Acceleration m_acc;
};

}  // namespace eng
