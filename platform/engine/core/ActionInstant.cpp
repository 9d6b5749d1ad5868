// Instant actions.
#include "engine/core/ActionInstant.h"

#include "engine/core/Node.h"

namespace eng {

// Performs one-off effects on a node, or calls a function, from update(). That call comes from
// ActionInstant::step(), or directly from a Sequence or Repeat holding the action.
CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc();
    action->m_function = std::move(function);
    return autoreleased(action);
}

CallFunc* CallFunc::clone() const {
    // The std::function is copied, so state it captured by value is separate in each clone.
    return create(m_function);
}

void CallFunc::update(float) {
    // Calling an empty std::function would throw.
    if (!m_function) return;
    RefPtr<CallFunc> keep(this);  // the function may stop the action that holds this one
    m_function();
}

Show* Show::create() {
    return autoreleased(new Show());
}
Show* Show::clone() const {
    return create();
}
void Show::update(float) {
    // The target is null before the start and after stop(), in which case nothing happens.
    if (m_target) m_target->setVisible(true);
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}
Hide* Hide::clone() const {
    return create();
}
void Hide::update(float) {
    if (m_target) m_target->setVisible(false);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* action = new RemoveSelf();
    action->m_cleanup = cleanup;
    return autoreleased(action);
}

RemoveSelf* RemoveSelf::clone() const {
    return create(m_cleanup);
}

void RemoveSelf::update(float) {
    // This is the last statement on purpose-neutral ground: no member is read once the node has
    // been removed.
    if (m_target) m_target->removeFromParentAndCleanup(m_cleanup);
}

}  // namespace eng
