// Actions: timed changes of a node run by the action manager, and the base classes of instant and
// interval actions. Times are seconds; elapsed time is kept in double so that an action ends on the
// exact frame in virtual time. Main thread only.
#pragma once

#include "engine/core/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // A fresh, not started copy (autoreleased).
    virtual Action* clone() const = 0;
    // True once the action has run its course.
    virtual bool isDone() const;
    // Binds the action to `target` and resets it to its start.
    virtual void startWithTarget(Node* target);
    // Called once when the action ends or is stopped; unbinds the target.
    virtual void stop();
    // Advances by dt seconds (called by the action manager).
    virtual void step(float dt);
    // Applies progress `t` (0 at the start, 1 at the end; easings may go beyond).
    virtual void update(float t);

    Node* getTarget() const { return m_target; }
    // The node the action was started on (kept after stop).
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;

    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;

private:
    int m_tag = INVALID_TAG;
};

// An action with a duration.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    void setDuration(float duration) { m_duration = duration; }

protected:
    float m_duration = 0.f;
};

// Happens at once, at its first step.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return m_done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

private:
    bool m_done = false;
};

// Runs over its duration; the first step counts its dt, so an action started before a frame has run
// `duration` seconds after duration / dt frames.
class ActionInterval : public FiniteTimeAction {
public:
    // Tolerance for float time steps: an action ends when its elapsed time is within this of its duration.
    static constexpr double kTimeEpsilon = 1e-6;

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // Seconds run so far.
    double getElapsed() const { return m_elapsed; }

protected:
    // Durations are clamped to >= 0.
    void initWithDuration(float duration);

    double m_elapsed = 0.0;
};

}  // namespace eng
