// The event dispatcher: delivers touches, keys and accelerometer samples to listeners. Scene-graph
// listeners are offered an event front-most node first (the node drawn last), and only while their
// node is visible (touches), running, not paused and in the running scene; fixed-priority listeners
// with a negative priority come before them, positive ones after, lower values first. Listeners and
// nodes may be added or removed while an event is dispatched. Main thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/core/Event.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace eng {

class Node;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Retains `listener` and ties it to `node`: it pauses with the node and goes when the node is
    // destroyed. A listener without its callbacks, already registered, or a null node is refused with
    // a log line.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Priority 0 is reserved for scene-graph listeners and refused with a log line.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    void removeEventListener(EventListener* listener);
    // Listeners of `node` (and of its subtree when `recursive`).
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeEventListenersForType(EventListener::Type type);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);
    // A disabled dispatcher delivers nothing.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    size_t getListenerCount() const;

    // ---- Input from the host ------------------------------------------------------------------
    // A touch with the host's id at a design-space point. A began for an id that is still down cancels
    // the old touch first; moves and ends of unknown ids are ignored.
    void dispatchTouchesBegan(int id, const Vec2& location);
    void dispatchTouchesMoved(int id, const Vec2& location);
    void dispatchTouchesEnded(int id, const Vec2& location);
    void dispatchTouchesCancelled(int id, const Vec2& location);
    // Cancels every touch that is down (the app goes to the background).
    void cancelAllTouches();
    size_t getActiveTouchCount() const { return m_touches.size(); }
    void dispatchKeyEvent(EventKeyboard::KeyCode code, bool pressed);
    // Dropped while the accelerometer is off.
    void dispatchAcceleration(double x, double y, double z, double timestamp);

    // The device accelerometer switch (off at start).
    void setAccelerometerEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return m_accelerometerEnabled; }

private:
    void registerListener(EventListener* listener, Node* node, int fixedPriority);
    void unregister(EventListener* listener);
    void compact();
    // Listeners of `type` in delivery order.
    std::vector<RefPtr<EventListener>> orderedListeners(EventListener::Type type, bool needVisible) const;
    bool isDeliverable(const EventListener* listener) const;
    void dispatchTouch(EventTouch::EventCode code, int id, const Vec2& location);

    std::vector<RefPtr<EventListener>> m_listeners;  // registration order
    std::unordered_map<const Node*, std::vector<EventListener*>> m_byNode;
    std::map<int, RefPtr<Touch>> m_touches;
    uint64_t m_nextOrder = 1;
    int m_dispatching = 0;
    bool m_hasDead = false;
    bool m_enabled = true;
    bool m_accelerometerEnabled = false;
};

}  // namespace eng
