// Easing curves and the wrappers that apply them to an interval action.
#include "engine/core/ActionEase.h"

#include "engine/base/Log.h"

#include <cmath>

namespace eng {

// ---- Curves ---------------------------------------------------------------------------------------

namespace easing {
namespace {
// Reshapes the progress of an interval action. A wrapper keeps time itself through the inherited
// step(), and its update() sends ease(t) to the inner action's update(). The inner action is
// started and stopped along with the wrapper but never stepped by it, so its own elapsed time
// stays at zero.
constexpr float kTwoPi = 2.f * kPi;
}

float easeIn(float t, float rate) {
    return std::pow(t, rate);
}

float easeOut(float t, float rate) {
    // A zero rate has no reciprocal, so the curve is then at its end throughout.
    return rate != 0.f ? std::pow(t, 1.f / rate) : 1.f;
}

float easeInOut(float t, float rate) {
    // Doubling t gives each half its own 0..1 range. With rate 2, t = 0.25 gives 0.125 and t =
    // 0.75 gives 0.875.
    t *= 2.f;
    if (t < 1.f) return 0.5f * std::pow(t, rate);
    return 1.f - 0.5f * std::pow(2.f - t, rate);
}

float quadraticIn(float t) {
    return t * t;
}

float quadraticOut(float t) {
    return 1.f - (1.f - t) * (1.f - t);
}

float quadraticInOut(float t) {
    // Both halves give 0.5 at t = 0.5, so the curve has no jump there.
    if (t < 0.5f) return 2.f * t * t;
    const float u = 1.f - t;
    return 1.f - 2.f * u * u;
}

float quarticIn(float t) {
    return t * t * t * t;
}

float quarticOut(float t) {
    const float u = 1.f - t;
    return 1.f - u * u * u * u;
}

float quarticInOut(float t) {
    // The factor 8 makes this half reach 0.5 at the middle: 8 * 0.0625.
    if (t < 0.5f) return 8.f * t * t * t * t;
    const float u = 1.f - t;
    return 1.f - 8.f * u * u * u * u;
}

// The elastic curves swing around the end (out) or the start (in) with an exponentially decaying
// amplitude; `period` is the length of one swing as a fraction of the duration.
float elasticIn(float t, float period) {
    // The ends are returned exactly, and a period that cannot be divided by falls back to linear
    // progress.
    if (t <= 0.f || t >= 1.f || period <= 0.f) return t <= 0.f ? 0.f : (t >= 1.f ? 1.f : t);
    // A quarter-period shift puts the sine at -1 when u is 0, so the negated product arrives at 1.
    const float shift = period / 4.f;
    const float u = t - 1.f;
    return -std::pow(2.f, 10.f * u) * std::sin((u - shift) * kTwoPi / period);
}

float elasticOut(float t, float period) {
    if (t <= 0.f || t >= 1.f || period <= 0.f) return t <= 0.f ? 0.f : (t >= 1.f ? 1.f : t);
    const float shift = period / 4.f;
    // With period 0.3 the shift is 0.075, so the curve first crosses 1 at t = 0.075 and then
    // swings around it.
    return std::pow(2.f, -10.f * t) * std::sin((t - shift) * kTwoPi / period) + 1.f;
}

float elasticInOut(float t, float period) {
    if (t <= 0.f || t >= 1.f || period <= 0.f) return t <= 0.f ? 0.f : (t >= 1.f ? 1.f : t);
    const float shift = period / 4.f;
    // u runs from -1 to 1. At u = 0 the wave is -1, and both branches give 0.5.
    const float u = 2.f * t - 1.f;
    const float wave = std::sin((u - shift) * kTwoPi / period);
    if (u < 0.f) return -0.5f * std::pow(2.f, 10.f * u) * wave;
    return 0.5f * std::pow(2.f, -10.f * u) * wave + 1.f;
}

}  // namespace easing

// ---- Wrappers -------------------------------------------------------------------------------------

ActionEase::~ActionEase() {
    if (m_inner) m_inner->release();
}

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!ENG_CHECK(action != nullptr)) return false;
    // The reference taken here is given back by the destructor.
    action->retain();
    m_inner = action;
    initWithDuration(action->getDuration());
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action must start too, because that is when actions such as MoveTo read the node's
    // current state.
    m_inner->startWithTarget(target);
}

void ActionEase::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // Elastic curves can pass values below 0 or above 1, so an inner action has to cope with both.
    m_inner->update(ease(t));
}

namespace {

template <class T>
T* make(ActionInterval* action) {
    return initAutoreleased(new T(), &T::initWithAction, action);
}

ActionInterval* innerClone(const ActionEase* ease) {
    // clone() is declared to return Action*; the copy of an interval action is itself one, so the
    // cast holds.
    return static_cast<ActionInterval*>(ease->getInnerAction()->clone());
}

}  // namespace

#define ENG_EASE_PLAIN(Class)                      \
    Class* Class::create(ActionInterval* action) { \
        return make<Class>(action);                \
    }                                              \
    Class* Class::clone() const {                  \
        return create(innerClone(this));           \
    }

// The value is set after initialisation and only if that succeeded, since make() gives null for a
// null action. clone() passes the current value on, so the copy follows the same curve.
#define ENG_EASE_PARAM(Class, Field)                            \
    Class* Class::create(ActionInterval* action, float value) { \
        Class* ease = make<Class>(action);                      \
        if (ease) ease->Field = value;                          \
        return ease;                                            \
    }                                                           \
    Class* Class::clone() const {                               \
        return create(innerClone(this), Field);                 \
    }

ENG_EASE_PARAM(EaseIn, m_rate)
ENG_EASE_PARAM(EaseOut, m_rate)
ENG_EASE_PARAM(EaseInOut, m_rate)
ENG_EASE_PLAIN(EaseQuadraticActionIn)
ENG_EASE_PLAIN(EaseQuadraticActionOut)
ENG_EASE_PLAIN(EaseQuadraticActionInOut)
ENG_EASE_PLAIN(EaseQuarticActionIn)
ENG_EASE_PLAIN(EaseQuarticActionOut)
ENG_EASE_PLAIN(EaseQuarticActionInOut)
ENG_EASE_PARAM(EaseElasticIn, m_period)
ENG_EASE_PARAM(EaseElasticOut, m_period)
ENG_EASE_PARAM(EaseElasticInOut, m_period)

#undef ENG_EASE_PLAIN
#undef ENG_EASE_PARAM

}  // namespace eng
