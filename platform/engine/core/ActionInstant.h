// Instant actions: call a function, show, hide, remove the node. Main thread only.
#pragma once

#include "engine/core/Action.h"

#include <functional>

namespace eng {

// Calls a function.
class CallFunc : public ActionInstant {
public:
    // Autoreleased; an empty function does nothing when run.
    static CallFunc* create(std::function<void()> function);
    CallFunc* clone() const override;
    void update(float t) override;

private:
    std::function<void()> m_function;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    void update(float t) override;
};

// Removes the node from its parent (with clean-up by default).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float t) override;

private:
    bool m_cleanup = true;
};

}  // namespace eng
