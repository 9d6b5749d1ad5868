// The event dispatcher. Delivery works on a snapshot of retained listeners in priority order and skips
// any listener unregistered or paused meanwhile; unregistered listeners leave the registry at once but
// are only released after the outermost dispatch.
#include "engine/core/EventDispatcher.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace eng {

namespace {

// Supplies the word for the log lines; the return after the switch covers a value that matches no
// case.
const char* typeName(EventListener::Type type) {
    switch (type) {
        case EventListener::Type::TOUCH_ONE_BY_ONE:
            return "touch";
        case EventListener::Type::KEYBOARD:
            return "keyboard";
        case EventListener::Type::ACCELERATION:
            return "acceleration";
    }
    return "?";
}

// Nodes of the running scene in drawing order (what Node::visit draws, before global z).
void collectDrawOrder(Node* node, bool needVisible, std::vector<Node*>& out) {
    // A hidden node ends the walk for its whole subtree, so a visible child of a hidden parent
    // gets no touches. With needVisible false, hidden nodes stay in the list.
    if (needVisible && !node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    // Children with a negative local z go before the node and the rest after it, so children at
    // -1, 0 and 2 give: child -1, node, child 0, child 2. The loop stops at the first child that
    // isn't negative, so it relies on the children being in ascending local z.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collectDrawOrder(children[i], needVisible, out);
    out.push_back(node);
    for (; i < children.size(); ++i) collectDrawOrder(children[i], needVisible, out);
}

}  // namespace

EventDispatcher::EventDispatcher() = default;

// Unregistering, rather than just dropping the list, also resets each listener's registered flag,
// node and claimed touches, so one that is still held elsewhere keeps no tie to this dispatcher.
EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

// ---- Registry -------------------------------------------------------------------------------------

void EventDispatcher::registerListener(EventListener* listener, Node* node, int fixedPriority) {
    if (!ENG_CHECK(listener != nullptr)) return;
    if (!listener->checkAvailable()) {
        engineLog("EventDispatcher: %s listener without its callbacks refused",
                  typeName(listener->getType()));
        return;
    }
    if (listener->m_registered) {
        engineLog("EventDispatcher: %s listener is already registered", typeName(listener->getType()));
        return;
    }
    listener->m_registered = true;
    listener->m_node = node;
    listener->m_fixedPriority = fixedPriority;
    // Breaks ties between equal fixed priorities, so the listener registered earlier is called
    // first.
    listener->m_order = m_nextOrder++;
    // The flag starts from the node's present state: a listener added to a node that isn't running
    // yet begins paused and gets nothing until resumeEventListenersForTarget clears it.
    listener->m_paused = node != nullptr && (!node->isRunning() || node->isPaused());
    // This entry holds the reference; m_byNode keeps plain pointers, so a listener has to leave
    // m_byNode before its entry here is released.
    m_listeners.emplace_back(listener);
    if (node) m_byNode[node].push_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!ENG_CHECK(listener != nullptr && node != nullptr)) return;
    registerListener(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!ENG_CHECK(listener != nullptr)) return;
    if (fixedPriority == 0) {
        engineLog(
            "EventDispatcher: fixed priority 0 is reserved for scene-graph listeners; listener refused");
        return;
    }
    registerListener(listener, nullptr, fixedPriority);
}

// Takes effect at once for delivery, since the flag is cleared first, while the release waits for
// compact(). Outside a dispatch that happens before this returns and may destroy the listener, so
// a caller without its own reference must not touch it afterwards.
void EventDispatcher::unregister(EventListener* listener) {
    if (!listener->m_registered) return;
    listener->m_registered = false;
    if (Node* node = listener->m_node) {
        auto it = m_byNode.find(node);
        if (it != m_byNode.end()) {
            auto& list = it->second;
            list.erase(std::remove(list.begin(), list.end(), listener), list.end());
            // Empty lists are dropped, so a destroyed node's address doesn't stay behind as a key.
            if (list.empty()) m_byNode.erase(it);
        }
    }
    listener->m_node = nullptr;
    // Forgetting the claims means that later moves and ends of a touch it had taken no longer find
    // this listener.
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(listener)->m_claimed.clear();
    m_hasDead = true;
    if (m_dispatching == 0) compact();
}

void EventDispatcher::compact() {
    if (!m_hasDead) return;
    // Cleared before anything is released, so a removal set off by a release can raise it again
    // and get a pass of its own.
    m_hasDead = false;
    // Releasing a listener can destroy what its callbacks captured, which may remove more listeners:
    // take the dead out of the list before letting them go.
    std::vector<RefPtr<EventListener>> dead;
    // The partition is stable because moves and ends are delivered in the order of m_listeners,
    // which must stay the order of registration.
    auto split = std::stable_partition(m_listeners.begin(), m_listeners.end(),
                                       [](const RefPtr<EventListener>& l) { return l->m_registered; });
    std::move(split, m_listeners.end(), std::back_inserter(dead));
    m_listeners.erase(split, m_listeners.end());
    // The references go only now, when m_listeners is consistent again and a nested unregister()
    // may change it.
    dead.clear();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener) unregister(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    auto it = m_byNode.find(node);
    if (it != m_byNode.end()) {
        // Works on a copy, because unregister() erases from this very list and drops the map entry
        // with its last listener.
        const std::vector<EventListener*> listeners = it->second;
        for (EventListener* l : listeners) unregister(l);
    }
    if (recursive) {
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    // Collected first, because unregister() may compact m_listeners, which would break a loop
    // running over it.
    std::vector<EventListener*> matching;
    for (auto& l : m_listeners) {
        if (l->m_registered && l->getType() == type) matching.push_back(l.get());
    }
    for (EventListener* l : matching) unregister(l);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all;
    for (auto& l : m_listeners) {
        if (l->m_registered) all.push_back(l.get());
    }
    for (EventListener* l : all) unregister(l);
}

// Sets a flag on the listeners registered at this moment; one added later takes its state from the
// node in registerListener(). Claimed touches are kept, so moves reach the listener again if it
// resumes before the touch ends.
void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    auto it = m_byNode.find(node);
    if (it != m_byNode.end()) {
        for (EventListener* l : it->second) l->m_paused = true;
    }
    if (recursive) {
        for (Node* child : node->getChildren()) pauseEventListenersForTarget(child, true);
    }
}

// Clears the flag without asking whether the node runs; isDeliverable() checks that separately, so
// resuming a node outside the running scene delivers nothing.
void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    auto it = m_byNode.find(node);
    if (it != m_byNode.end()) {
        for (EventListener* l : it->second) l->m_paused = false;
    }
    if (recursive) {
        for (Node* child : node->getChildren()) resumeEventListenersForTarget(child, true);
    }
}

size_t EventDispatcher::getListenerCount() const {
    // Entries unregistered during a dispatch stay in m_listeners until compact(), so the size of
    // the vector could be too high.
    return static_cast<size_t>(std::count_if(m_listeners.begin(), m_listeners.end(),
                                             [](const RefPtr<EventListener>& l) { return l->m_registered; }));
}

// ---- Ordering -------------------------------------------------------------------------------------

bool EventDispatcher::isDeliverable(const EventListener* listener) const {
    return listener->m_registered && listener->m_enabled && !listener->m_paused &&
           (listener->m_node == nullptr || listener->m_node->isRunning());
}

// Builds the snapshot a dispatch walks: negative priorities, then scene-graph listeners, then
// positive ones. Priorities 10, -1, 2 and -5 give -5, -1, the scene graph, 2, 10. The references
// keep the listeners alive through the callbacks; paused and disabled ones are included and
// skipped at delivery.
std::vector<RefPtr<EventListener>> EventDispatcher::orderedListeners(EventListener::Type type,
                                                                     bool needVisible) const {
    std::vector<EventListener*> before, after;
    bool anySceneGraph = false;
    for (const auto& l : m_listeners) {
        if (!l->m_registered || l->getType() != type) continue;
        if (l->m_node)
            anySceneGraph = true;
        else
            (l->m_fixedPriority < 0 ? before : after).push_back(l.get());
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        return a->m_fixedPriority != b->m_fixedPriority ? a->m_fixedPriority < b->m_fixedPriority
                                                        : a->m_order < b->m_order;
    };
    std::sort(before.begin(), before.end(), byPriority);
    std::sort(after.begin(), after.end(), byPriority);

    std::vector<RefPtr<EventListener>> ordered;
    ordered.reserve(before.size() + after.size());
    for (EventListener* l : before) ordered.emplace_back(l);

    Scene* scene = Director::getInstance()->getRunningScene();
    // The tree is walked only if a scene-graph listener of this type exists. Without a running
    // scene, just the fixed-priority listeners are returned.
    if (anySceneGraph && scene) {
        std::vector<Node*> drawn;
        collectDrawOrder(scene, needVisible, drawn);
        // Renderers draw lower global z first, ties in visit order; the front-most node is offered first.
        std::stable_sort(drawn.begin(), drawn.end(), [](const Node* a, const Node* b) {
            return a->getGlobalZOrder() < b->getGlobalZOrder();
        });
        // Walked backwards, so the node drawn last comes first. Nodes visited as A, B, C with
        // global z 0, 1, 0 sort to A, C, B and are offered as B, C, A. Listeners on one node keep
        // their order of registration.
        for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
            auto found = m_byNode.find(*it);
            if (found == m_byNode.end()) continue;
            for (EventListener* l : found->second) {
                if (l->getType() == type) ordered.emplace_back(l);
            }
        }
    }
    for (EventListener* l : after) ordered.emplace_back(l);
    return ordered;
}

// ---- Touches --------------------------------------------------------------------------------------

void EventDispatcher::dispatchTouchesBegan(int id, const Vec2& location) {
    dispatchTouch(EventTouch::EventCode::BEGAN, id, location);
}
void EventDispatcher::dispatchTouchesMoved(int id, const Vec2& location) {
    dispatchTouch(EventTouch::EventCode::MOVED, id, location);
}
void EventDispatcher::dispatchTouchesEnded(int id, const Vec2& location) {
    dispatchTouch(EventTouch::EventCode::ENDED, id, location);
}
void EventDispatcher::dispatchTouchesCancelled(int id, const Vec2& location) {
    dispatchTouch(EventTouch::EventCode::CANCELLED, id, location);
}

void EventDispatcher::cancelAllTouches() {
    // Copied first, because each cancel erases its entry from m_touches. An id that a callback
    // ends meanwhile is simply ignored when its turn comes.
    std::vector<std::pair<int, Vec2>> down;
    for (const auto& [id, touch] : m_touches) down.emplace_back(id, touch->getLocation());
    for (const auto& [id, location] : down) dispatchTouchesCancelled(id, location);
}

// A began is offered down the ordered listeners and each one that returns true records a claim;
// later events of that touch go to the claimers alone, wherever the finger moves. The touch table
// is updated even while the dispatcher is disabled, so ids stay in step with the host.
void EventDispatcher::dispatchTouch(EventTouch::EventCode code, int id, const Vec2& location) {
    using Code = EventTouch::EventCode;
    if (code == Code::BEGAN) {
        auto old = m_touches.find(id);
        // Ends the old touch at its last known place, so its claimers get their cancel before the
        // id is used again.
        if (old != m_touches.end()) dispatchTouch(Code::CANCELLED, id, old->second->getLocation());
    }

    RefPtr<Touch> touch;
    if (code == Code::BEGAN) {
        touch = RefPtr<Touch>(new Touch());
        touch->release();  // the RefPtr holds the only reference
        touch->setTouchInfo(id, location);
        m_touches[id] = touch;
    } else {
        auto it = m_touches.find(id);
        if (it == m_touches.end()) return;  // not down: nothing to move or end
        touch = it->second;
        touch->moveTo(location);
        // Erased before the callbacks, so they see the touch as no longer down and may begin a new
        // one with the same id; the local reference keeps this one alive.
        if (code != Code::MOVED) m_touches.erase(it);
    }
    if (!m_enabled) return;

    // Counts nested dispatches: a callback that sends another event raises this to 2, and dead
    // listeners are released only when it is back to 0.
    ++m_dispatching;
    EventTouch event(code, touch.get());
    if (code == Code::BEGAN) {
        for (auto& listener : orderedListeners(EventListener::Type::TOUCH_ONE_BY_ONE, true)) {
            if (!isDeliverable(listener.get())) continue;
            auto* l = static_cast<EventListenerTouchOneByOne*>(listener.get());
            event.setCurrentTarget(l->m_node);
            const bool claimed = l->onTouchBegan(touch.get(), &event);
            if (claimed) {
                // A listener that removed itself in the callback has already had its claims
                // cleared, and must not gain a new one. Without swallowing, several listeners can
                // claim the same touch.
                if (l->m_registered) l->m_claimed.push_back(touch);
                if (l->m_swallow) break;  // even if it removed itself: it took the touch
            }
            if (event.isStopped()) break;
        }
    } else {
        // Moves and ends go to the listeners that claimed the touch, in order of registration.
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimers;
        // Gathered before any callback runs, since a callback may add a listener and make
        // m_listeners reallocate.
        for (auto& listener : m_listeners) {
            if (!listener->m_registered || listener->getType() != EventListener::Type::TOUCH_ONE_BY_ONE)
                continue;
            auto* l = static_cast<EventListenerTouchOneByOne*>(listener.get());
            if (std::find(l->m_claimed.begin(), l->m_claimed.end(), touch) != l->m_claimed.end())
                claimers.emplace_back(l);
        }
        for (auto& l : claimers) {
            // The claim is dropped before the delivery check, so a paused or disabled listener
            // misses the end but doesn't keep a finished touch. It also covers claimers left
            // uncalled only up to the point where propagation stops.
            if (code != Code::MOVED) {
                auto& claimed = l->m_claimed;
                claimed.erase(std::remove(claimed.begin(), claimed.end(), touch), claimed.end());
            }
            if (!isDeliverable(l.get())) continue;
            event.setCurrentTarget(l->m_node);
            const auto& callback = code == Code::MOVED
                                       ? l->onTouchMoved
                                       : (code == Code::ENDED ? l->onTouchEnded : l->onTouchCancelled);
            if (callback) callback(touch.get(), &event);
            if (event.isStopped()) break;
        }
    }
    --m_dispatching;
    if (m_dispatching == 0) compact();
}

// ---- Keys and acceleration ------------------------------------------------------------------------

void EventDispatcher::dispatchKeyEvent(EventKeyboard::KeyCode code, bool pressed) {
    if (!m_enabled) return;
    ++m_dispatching;
    EventKeyboard event(code, pressed);
    // Visibility isn't required for keys, so a listener on a hidden node of the running scene
    // still gets them.
    for (auto& listener : orderedListeners(EventListener::Type::KEYBOARD, false)) {
        if (!isDeliverable(listener.get())) continue;
        auto* l = static_cast<EventListenerKeyboard*>(listener.get());
        event.setCurrentTarget(l->m_node);
        const auto& callback = pressed ? l->onKeyPressed : l->onKeyReleased;
        // A listener may have just one of the two callbacks; it is then passed over for the other
        // kind of event.
        if (callback) callback(code, &event);
        if (event.isStopped()) break;
    }
    --m_dispatching;
    if (m_dispatching == 0) compact();
}

void EventDispatcher::setAccelerometerEnabled(bool enabled) { m_accelerometerEnabled = enabled; }

void EventDispatcher::dispatchAcceleration(double x, double y, double z, double timestamp) {
    // Samples that arrive while either switch is off are lost, not queued for later.
    if (!m_enabled || !m_accelerometerEnabled) return;
    ++m_dispatching;
    EventAcceleration event(Acceleration{x, y, z, timestamp});
    for (auto& listener : orderedListeners(EventListener::Type::ACCELERATION, false)) {
        if (!isDeliverable(listener.get())) continue;
        auto* l = static_cast<EventListenerAcceleration*>(listener.get());
        event.setCurrentTarget(l->m_node);
        // The pointer leads into the event itself, so a change one listener makes to the sample is
        // seen by those called after it.
        l->onAccelerationEvent(event.getAcceleration(), &event);
        if (event.isStopped()) break;
    }
    --m_dispatching;
    if (m_dispatching == 0) compact();
}

}  // namespace eng
