// Interval actions: delay, sequence, repetition and property changes over time.
#include "engine/core/ActionInterval.h"

#include "engine/base/Log.h"
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Runs delays, groups of actions and property changes over time. Property actions read the node's
// state in startWithTarget() and set interpolated values in update(), so they must be started
// first. Sequence and Repeat convert their own time into progress for a child's update(), while
// RepeatForever steps its inner action. These groups retain their children and release them on
// destruction. A null m_target tells a running group that it was stopped from within a child's
// update.
template <class T>
T* cloneOf(const T* action) {
    return static_cast<T*>(action->clone());
}

}  // namespace

// ---- DelayTime ------------------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
    auto* action = new DelayTime();
    action->initWithDuration(duration);
    return autoreleased(action);
}

DelayTime* DelayTime::clone() const {
    return create(m_duration);
}
void DelayTime::update(float) {}

// ---- Sequence -------------------------------------------------------------------------------------

Sequence* Sequence::createWithList(std::initializer_list<FiniteTimeAction*> actions) {
    return createWithVector(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    auto* sequence = new Sequence();
    double total = 0.0;
    for (FiniteTimeAction* a : actions) {
        // Null entries are skipped, so m_actions and m_ends stay the same length.
        if (!a) continue;
        a->retain();
        sequence->m_actions.push_back(a);
        total += a->getDuration();
        // Each entry is the time at which that action ends. Durations 1, 0 and 2 give ends 1, 1
        // and 3.
        sequence->m_ends.push_back(total);
    }
    sequence->initWithDuration(static_cast<float>(total));
    return autoreleased(sequence);
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : m_actions) a->release();
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(m_actions.size());
    // Children are cloned as well, because a started action holds state for one target and cannot
    // be shared between sequences.
    for (const FiniteTimeAction* a : m_actions) copies.push_back(cloneOf(a));
    return createWithVector(copies);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_currentStarted = false;
}

void Sequence::stop() {
    // Only the current child can be running; earlier ones were stopped as they finished and later
    // ones have not started.
    if (m_currentStarted && m_current < m_actions.size()) m_actions[m_current]->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

void Sequence::step(float dt) {
    m_elapsed += dt;
    // Seconds go straight to advanceTo() in double, without the float rounding of a progress
    // value.
    advanceTo(ActionInterval::isDone() ? m_duration : m_elapsed);
}

void Sequence::update(float t) {
    advanceTo(static_cast<double>(t) * m_duration);
}

bool Sequence::isDone() const {
    // Time alone is not enough: the last child must also have been finished. An empty sequence is
    // done at once.
    return m_current >= m_actions.size() && ActionInterval::isDone();
}

void Sequence::advanceTo(double time) {
    // One call can finish several children. With ends 1, 1 and 3 and time 1.5, the first two are
    // completed in order and the third gets (1.5 - 1) / 2 = 0.25. Finished children are not
    // revisited if an easing moves time backwards.
    while (m_current < m_actions.size() && m_target) {
        FiniteTimeAction* action = m_actions[m_current];
        const double start = m_current ? m_ends[m_current - 1] : 0.0;
        const double end = m_ends[m_current];
        if (!m_currentStarted) {
            // Children lie end to end, so this holds back only the first one, when an easing gives
            // a time below 0.
            if (time + kTimeEpsilon < start) return;
            action->startWithTarget(m_target);
            m_currentStarted = true;
        }
        if (time + kTimeEpsilon >= end) {
            // The final update is always exactly 1, so a child reaches its end value even when a
            // long frame skips past it.
            action->update(1.f);
            // stop() has already stopped this child, and going on would stop it a second time.
            if (!m_target) return;  // the action stopped this sequence
            action->stop();
            m_currentStarted = false;
            ++m_current;
            continue;
        }
        const double length = end - start;
        action->update(static_cast<float>(length > 0.0 ? (time - start) / length : 1.0));
        return;
    }
}

// ---- Repeat ---------------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!ENG_CHECK(action != nullptr)) return nullptr;
    auto* repeat = new Repeat();
    action->retain();
    repeat->m_inner = action;
    repeat->m_times = times;
    // The product is formed in double before it is narrowed. Zero times gives a zero duration, and
    // isDone() is then true from the start.
    repeat->initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
    return autoreleased(repeat);
}

Repeat::~Repeat() {
    if (m_inner) m_inner->release();
}

Repeat* Repeat::clone() const {
    return create(cloneOf(m_inner), m_times);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_done = 0;
    m_innerRunning = false;
}

void Repeat::stop() {
    // Between rounds the inner action is already stopped, so the flag prevents a second stop().
    if (m_innerRunning) m_inner->stop();
    m_innerRunning = false;
    ActionInterval::stop();
}

void Repeat::step(float dt) {
    m_elapsed += dt;
    advanceTo(ActionInterval::isDone() ? m_duration : m_elapsed);
}

void Repeat::update(float t) {
    advanceTo(static_cast<double>(t) * m_duration);
}

bool Repeat::isDone() const {
    // Completed rounds decide, not elapsed time, so the last round always gets its final update.
    return m_done >= m_times;
}

void Repeat::advanceTo(double time) {
    const double length = m_inner->getDuration();
    while (m_done < m_times && m_target) {
        if (!m_innerRunning) {
            // Every round starts the inner action afresh and it reads the node's state again, so a
            // MoveBy of 10 repeated 3 times moves the node by 30.
            m_inner->startWithTarget(m_target);
            m_innerRunning = true;
        }
        const double roundStart = length * m_done;
        // With an inner duration of 0.5 and time 1.2, two rounds complete and the third gets (1.2
        // - 1.0) / 0.5 = 0.4. An inner duration of 0 completes all rounds in one call.
        if (time + kTimeEpsilon >= roundStart + length) {
            m_inner->update(1.f);
            if (!m_target) return;  // the inner action stopped this repeat
            m_inner->stop();
            m_innerRunning = false;
            ++m_done;
            continue;
        }
        m_inner->update(static_cast<float>(length > 0.0 ? (time - roundStart) / length : 1.0));
        return;
    }
}

// ---- RepeatForever --------------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!ENG_CHECK(action != nullptr)) return nullptr;
    auto* repeat = new RepeatForever();
    action->retain();
    repeat->m_inner = action;
    return autoreleased(repeat);
}

RepeatForever::~RepeatForever() {
    if (m_inner) m_inner->release();
}

RepeatForever* RepeatForever::clone() const {
    return create(cloneOf(m_inner));
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    m_elapsed += dt;
    m_inner->step(dt);
    // A round may end within this step more than once only for very short inner actions; bound it.
    for (int rounds = 0; m_target && m_inner->isDone() && rounds < 64; ++rounds) {
        // Read before the restart, which resets the elapsed time to 0. Carrying it over keeps the
        // rhythm steady: a 0.5 second round stepped by 0.6 begins the next round at 0.1.
        const double overshoot = m_inner->getElapsed() - m_inner->getDuration();
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        // Stopping here limits a zero-length inner action to one restart per step. The overshoot
        // can be slightly negative, since isDone() allows a small tolerance.
        if (overshoot <= 0.0 || m_inner->getDuration() <= 0.f) break;
        m_inner->step(static_cast<float>(overshoot));
    }
}

// ---- ScaleTo / ScaleBy ----------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleTo();
    action->initWithDuration(duration);
    action->m_endX = scaleX;
    action->m_endY = scaleY;
    return autoreleased(action);
}

ScaleTo* ScaleTo::clone() const {
    return create(m_duration, m_endX, m_endY);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The scale is read at the start rather than at creation, so changes made by earlier actions
    // count. The target must not be null.
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    // Computed from the start value each time, so errors do not add up. From 1 to 3, t = 0.25
    // gives 1.5.
    if (m_target) m_target->setScale(m_startX + (m_endX - m_startX) * t, m_startY + (m_endY - m_startY) * t);
}

ScaleBy* ScaleBy::create(float duration, float factor) {
    return create(duration, factor, factor);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    auto* action = new ScaleBy();
    action->initWithDuration(duration);
    action->m_factorX = factorX;
    action->m_factorY = factorY;
    return autoreleased(action);
}

ScaleBy* ScaleBy::clone() const {
    // The factors are passed on, not the computed end, so the copy works out its end from its own
    // target.
    return create(m_duration, m_factorX, m_factorY);
}

void ScaleBy::startWithTarget(Node* target) {
    // Must run first, as it fills in the start scale used below. A start of 2 with factor 1.5 ends
    // at 3.
    ScaleTo::startWithTarget(target);
    m_endX = m_startX * m_factorX;
    m_endY = m_startY * m_factorY;
}

// ---- RotateBy -------------------------------------------------------------------------------------

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    auto* action = new RotateBy();
    action->initWithDuration(duration);
    action->m_delta = deltaAngle;
    return autoreleased(action);
}

RotateBy* RotateBy::clone() const {
    return create(m_duration, m_delta);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

void RotateBy::update(float t) {
    // The angle is not wrapped here: 350 turned by 20 is set as 370.
    if (m_target) m_target->setRotation(m_start + m_delta * t);
}

// ---- FadeTo / FadeIn / FadeOut --------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = new FadeTo();
    action->initWithDuration(duration);
    action->m_toOpacity = opacity;
    return autoreleased(action);
}

FadeTo* FadeTo::clone() const {
    return create(m_duration, m_toOpacity);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The fade begins at the node's current opacity, so one that begins halfway does not jump.
    m_fromOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!m_target) return;
    const float value = m_fromOpacity + (float(m_toOpacity) - float(m_fromOpacity)) * t;
    // An easing can push the value outside 0..255, which would not fit uint8_t. Rounding avoids
    // always losing the fraction.
    m_target->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(value, 0.f, 255.f))));
}

FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn();
    action->initWithDuration(duration);
    action->m_toOpacity = 255;
    return autoreleased(action);
}

FadeIn* FadeIn::clone() const {
    // The end opacity is fixed by create(), so the duration is all a copy needs.
    return create(m_duration);
}

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut();
    action->initWithDuration(duration);
    action->m_toOpacity = 0;
    return autoreleased(action);
}

FadeOut* FadeOut::clone() const {
    return create(m_duration);
}

// ---- MoveTo / MoveBy ------------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = new MoveTo();
    action->initWithDuration(duration);
    action->m_end = position;
    return autoreleased(action);
}

MoveTo* MoveTo::clone() const {
    return create(m_duration, m_end);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

void MoveTo::update(float t) {
    // Sets an absolute position on each update, so other changes to the node's position during the
    // move are overwritten.
    if (m_target) m_target->setPosition(m_start + (m_end - m_start) * t);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* action = new MoveBy();
    action->initWithDuration(duration);
    action->m_delta = delta;
    return autoreleased(action);
}

MoveBy* MoveBy::clone() const {
    return create(m_duration, m_delta);
}

void MoveBy::startWithTarget(Node* target) {
    MoveTo::startWithTarget(target);
    // The offset becomes a fixed end point here, after the base class has read the start: from
    // (10, 0), a delta of (5, 0) ends at (15, 0).
    m_end = m_start + m_delta;
}

}  // namespace eng
