// Event listeners: one-by-one touch, keyboard and acceleration. Every `create` returns an autoreleased
// listener. Main thread only.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Touch.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

class Node;
class EventDispatcher;

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD, ACCELERATION };

    Type getType() const { return m_type; }
    // A disabled listener receives nothing.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    bool isPaused() const { return m_paused; }
    bool isRegistered() const { return m_registered; }
    // The node of a scene-graph listener (null for fixed-priority ones and once removed).
    Node* getAssociatedNode() const { return m_node; }
    // 0 for scene-graph listeners.
    int getFixedPriority() const { return m_fixedPriority; }
    // True when the callbacks the type needs are set.
    virtual bool checkAvailable() const = 0;

protected:
    explicit EventListener(Type type) : m_type(type) {}

private:
    friend class EventDispatcher;
    Type m_type;
    Node* m_node = nullptr;
    int m_fixedPriority = 0;
    uint64_t m_order = 0;  // registration order
    bool m_enabled = true;
    bool m_paused = false;
    bool m_registered = false;
};

// Offers each new touch to its onTouchBegan, which answers whether it claims the touch; the moves, end
// or cancellation of a claimed touch go to the same listener. A claiming listener that swallows hides
// the touch from the listeners behind it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    void setSwallowTouches(bool swallow) { m_swallow = swallow; }
    bool isSwallowTouches() const { return m_swallow; }
    bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    friend class EventDispatcher;
    bool m_swallow = false;
    std::vector<RefPtr<Touch>> m_claimed;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    bool checkAvailable() const override { return onKeyPressed || onKeyReleased; }

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

class EventListenerAcceleration : public EventListener {
public:
    static EventListenerAcceleration* create(std::function<void(Acceleration*, Event*)> callback);
    bool checkAvailable() const override { return static_cast<bool>(onAccelerationEvent); }

    std::function<void(Acceleration*, Event*)> onAccelerationEvent;

private:
    EventListenerAcceleration() : EventListener(Type::ACCELERATION) {}
};

}  // namespace eng
