// Event listener factories and touch state.
#include "engine/core/EventListener.h"

#include "engine/core/Touch.h"

namespace eng {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

EventListenerAcceleration* EventListenerAcceleration::create(
    std::function<void(Acceleration*, Event*)> callback) {
    auto* listener = new EventListenerAcceleration();
    listener->onAccelerationEvent = std::move(callback);
    listener->autorelease();
    return listener;
}

// Begins a touch with all three positions at one point, so the previous location is valid before
// the first moveTo.
void Touch::setTouchInfo(int id, const Vec2& location) {
    m_id = id;
    m_location = location;
    m_previousLocation = location;
    m_startLocation = location;
}

void Touch::moveTo(const Vec2& location) {
    // Must run before the overwrite below. A touch begun at x 10 and moved to 15, then 18, has
    // previous 15, current 18 and start still 10.
    m_previousLocation = m_location;
    m_location = location;
}

}  // namespace eng
