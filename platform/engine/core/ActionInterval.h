// Interval actions: delay, sequence, repetition, and changes of scale, rotation, opacity and position
// over time. Every `create` returns an autoreleased action. Main thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/core/Action.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace eng {

// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    void update(float t) override;
};

// Runs actions one after the other; time left over when one ends goes to the next, so a sequence ends
// exactly after the sum of its durations. Null entries are skipped.
class Sequence : public ActionInterval {
public:
    template <class... Actions>
    static Sequence* create(Actions... actions) {
        return createWithList({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* createWithList(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override;
    size_t size() const { return m_actions.size(); }

private:
    void advanceTo(double time);

    std::vector<FiniteTimeAction*> m_actions;  // retained
    std::vector<double> m_ends;                // end time of each action
    size_t m_current = 0;
    bool m_currentStarted = false;
};

// Runs an action `times` times in a row.
class Repeat : public ActionInterval {
public:
    // Null `action` gives null with an assertion line.
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override;

private:
    void advanceTo(double time);

    FiniteTimeAction* m_inner = nullptr;  // retained
    unsigned m_times = 0;
    unsigned m_done = 0;
    bool m_innerRunning = false;
};

// Runs an interval action again and again until stopped; time left over at each end carries into the
// next round, so rounds do not drift.
class RepeatForever : public ActionInterval {
public:
    // Null `action` gives null with an assertion line.
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;

    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return m_inner; }

private:
    ActionInterval* m_inner = nullptr;  // retained
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_startX = 1.f, m_startY = 1.f;
    float m_endX = 1.f, m_endY = 1.f;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;

private:
    float m_factorX = 1.f, m_factorY = 1.f;
};

// Turns by `deltaAngle` degrees clockwise.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_delta = 0.f;
    float m_start = 0.f;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t m_toOpacity = 255;
    uint8_t m_fromOpacity = 255;
};

// Fades to 255.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
};

// Fades to 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 m_start;
    Vec2 m_end;
};

// Moves by an offset from where the node stands when the action starts.
class MoveBy : public MoveTo {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;

private:
    Vec2 m_delta;
};

}  // namespace eng
