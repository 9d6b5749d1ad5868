// Action base classes: binding to a target and the time keeping of instant and interval actions.
#include "engine/core/Action.h"

#include <cmath>

namespace eng {

// Binds actions to a node and turns elapsed seconds into the progress passed to update();
// startWithTarget() must come before step(), as it resets the state that isDone() reads.
bool Action::isDone() const {
    return true;
}

void Action::startWithTarget(Node* target) {
    m_target = target;
    m_originalTarget = target;
}

void Action::stop() {
    m_target = nullptr;
}
void Action::step(float) {}
void Action::update(float) {}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float) {
    // Set before update(), so code run from there already sees the action as done.
    m_done = true;
    update(1.f);
}

void ActionInterval::initWithDuration(float duration) {
    m_duration = std::isfinite(duration) && duration > 0.f ? duration : 0.f;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0.0;
}

bool ActionInterval::isDone() const {
    return m_elapsed + kTimeEpsilon >= m_duration;
}

void ActionInterval::step(float dt) {
    m_elapsed += dt;
    // A zero duration counts as done at once, which also avoids dividing by it. With duration 0.5,
    // steps of 0.25 give 0.5, then 1.
    const double t = isDone() ? 1.0 : m_elapsed / m_duration;
    update(static_cast<float>(t));
}

}  // namespace eng
