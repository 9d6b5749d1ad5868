// Easing wrappers: run an interval action with its progress reshaped by an easing curve.
// Every `create` returns an autoreleased action, or null with an assertion line for a null action.
// Main thread only.
#pragma once

#include "engine/core/ActionInterval.h"

namespace eng {

// Easing curves on progress 0..1 (0 -> 0, 1 -> 1).
namespace easing {
float easeIn(float t, float rate);     // t^rate
float easeOut(float t, float rate);    // t^(1/rate)
float easeInOut(float t, float rate);  // (2t)^rate / 2, mirrored for the second half
float quadraticIn(float t);
float quadraticOut(float t);
float quadraticInOut(float t);
float quarticIn(float t);
float quarticOut(float t);
float quarticInOut(float t);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
}  // namespace easing

// Base of the wrappers: same duration as the inner action, progress mapped through ease().
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return m_inner; }
    virtual float ease(float t) const = 0;
    // Wraps `action` (retained); false, with an assertion line, for null.
    bool initWithAction(ActionInterval* action);

protected:
    ActionInterval* m_inner = nullptr;  // retained
};

// A wrapper with a rate (the power of the curve).
class EaseRateAction : public ActionEase {
public:
    float getRate() const { return m_rate; }

protected:
    float m_rate = 2.f;
};

class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    float ease(float t) const override { return easing::easeIn(t, m_rate); }
};

class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
    float ease(float t) const override { return easing::easeOut(t, m_rate); }
};

class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut* clone() const override;
    float ease(float t) const override { return easing::easeInOut(t, m_rate); }
};

class EaseQuadraticActionIn : public ActionEase {
public:
    static EaseQuadraticActionIn* create(ActionInterval* action);
    EaseQuadraticActionIn* clone() const override;
    float ease(float t) const override { return easing::quadraticIn(t); }
};

class EaseQuadraticActionOut : public ActionEase {
public:
    static EaseQuadraticActionOut* create(ActionInterval* action);
    EaseQuadraticActionOut* clone() const override;
    float ease(float t) const override { return easing::quadraticOut(t); }
};

class EaseQuadraticActionInOut : public ActionEase {
public:
    static EaseQuadraticActionInOut* create(ActionInterval* action);
    EaseQuadraticActionInOut* clone() const override;
    float ease(float t) const override { return easing::quadraticInOut(t); }
};

class EaseQuarticActionIn : public ActionEase {
public:
    static EaseQuarticActionIn* create(ActionInterval* action);
    EaseQuarticActionIn* clone() const override;
    float ease(float t) const override { return easing::quarticIn(t); }
};

class EaseQuarticActionOut : public ActionEase {
public:
    static EaseQuarticActionOut* create(ActionInterval* action);
    EaseQuarticActionOut* clone() const override;
    float ease(float t) const override { return easing::quarticOut(t); }
};

class EaseQuarticActionInOut : public ActionEase {
public:
    static EaseQuarticActionInOut* create(ActionInterval* action);
    EaseQuarticActionInOut* clone() const override;
    float ease(float t) const override { return easing::quarticInOut(t); }
};

// A wrapper with the period of the elastic oscillation (default 0.3).
class EaseElastic : public ActionEase {
public:
    float getPeriod() const { return m_period; }

protected:
    float m_period = 0.3f;
};

class EaseElasticIn : public EaseElastic {
public:
    static EaseElasticIn* create(ActionInterval* action, float period = 0.3f);
    EaseElasticIn* clone() const override;
    float ease(float t) const override { return easing::elasticIn(t, m_period); }
};

class EaseElasticOut : public EaseElastic {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    EaseElasticOut* clone() const override;
    float ease(float t) const override { return easing::elasticOut(t, m_period); }
};

class EaseElasticInOut : public EaseElastic {
public:
    static EaseElasticInOut* create(ActionInterval* action, float period = 0.3f);
    EaseElasticInOut* clone() const override;
    float ease(float t) const override { return easing::elasticInOut(t, m_period); }
};

}  // namespace eng
