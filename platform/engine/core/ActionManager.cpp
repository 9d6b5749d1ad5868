// The action manager. Slots are never erased during an update (stopped ones become holes, released
// afterwards) and new slots are appended past the end the update walks, so actions may stop or start
// any action, their own included.
#include "engine/core/ActionManager.h"

#include "engine/base/Log.h"
#include "engine/core/Action.h"
#include "engine/core/Node.h"

#include <algorithm>

namespace eng {

ActionManager::~ActionManager() {
    removeAllActions();
}

// The slot and both counts are in place before startWithTarget() runs, so an action that stops
// itself or others while starting finds consistent books. The retain here is paired with the one
// release made through removeAt(), at once or later in compact().
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!ENG_CHECK(action != nullptr && target != nullptr)) return;
    if (!ENG_CHECK(action->getTarget() == nullptr)) return;  // already running
    action->retain();
    m_slots.push_back({action, target, paused});
    ++m_targets[target].live;
    ++m_live;
    action->startWithTarget(target);
}

// Empties the slot and settles the counts before calling stop(), because stop() may come back into
// the manager and must not meet this action again. `slot` is not touched after that call, as an
// action added from stop() can reallocate m_slots. The hole stays in place so that indices held by
// loops further up remain valid.
void ActionManager::removeAt(size_t index) {
    Slot& slot = m_slots[index];
    Action* action = slot.action;
    Node* target = slot.target;
    slot.action = nullptr;
    m_hasHoles = true;
    --m_live;
    auto it = m_targets.find(target);
    // The entry goes with the target's last live action, so contains(target) elsewhere means at
    // least one is live: with two actions, the first removal leaves 1 and the second erases the
    // entry.
    if (it != m_targets.end() && --it->second.live == 0) m_targets.erase(it);
    action->stop();
    if (m_updating)
        m_toRelease.push_back(action);
    else
        action->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].action == action) {
            removeAt(i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!m_targets.contains(target)) return;
    // The size is read anew each round, so actions that a stop() adds to this target are removed
    // as well.
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].action && m_slots[i].target == target) removeAt(i);
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (!m_targets.contains(target)) return;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const Slot& s = m_slots[i];
        if (s.action && s.target == target && s.action->getTag() == tag) {
            removeAt(i);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (!m_targets.contains(target)) return;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const Slot& s = m_slots[i];
        if (s.action && s.target == target && s.action->getTag() == tag) removeAt(i);
    }
}

void ActionManager::removeAllActions() {
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].action) removeAt(i);
    }
    // During an update the holes must stay, since update() walks m_slots by index up to a fixed
    // count.
    if (!m_updating) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (!m_targets.contains(target)) return nullptr;
    for (const Slot& s : m_slots) {
        if (s.action && s.target == target && s.action->getTag() == tag) return s.action;
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = m_targets.find(target);
    return it == m_targets.end() ? 0 : it->second.live;
}

void ActionManager::pauseTarget(Node* target) {
    if (!m_targets.contains(target)) return;
    for (Slot& s : m_slots) {
        if (s.action && s.target == target) s.paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (!m_targets.contains(target)) return;
    for (Slot& s : m_slots) {
        if (s.action && s.target == target) s.paused = false;
    }
}

bool ActionManager::isTargetPaused(const Node* target) const {
    // A target with no live actions counts as not paused; otherwise one unpaused action is enough
    // for false, as when one is added unpaused after pauseTarget().
    if (!m_targets.contains(target)) return false;
    for (const Slot& s : m_slots) {
        if (s.action && s.target == target && !s.paused) return false;
    }
    return true;
}

void ActionManager::compact() {
    if (m_hasHoles) {
        // remove_if keeps the order of the rest, so actions go on being stepped in the order they
        // were added.
        m_slots.erase(std::remove_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return !s.action; }),
                      m_slots.end());
        m_hasHoles = false;
    }
    // Releasing can destroy nodes and actions whose destructors stop more actions: take the list first.
    while (!m_toRelease.empty()) {
        std::vector<Action*> releasing;
        releasing.swap(m_toRelease);
        for (Action* a : releasing) a->release();
    }
}

void ActionManager::update(double dt) {
    if (m_updating) return;  // not re-entrant
    compact();
    m_updating = true;
    const float dtf = static_cast<float>(dt);
    const size_t count = m_slots.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy, not a reference: step() may add actions and so reallocate m_slots.
        const Slot slot = m_slots[i];
        if (!slot.action || slot.paused) continue;
        // The action and its node stay alive while the action runs, even if it stops or removes them.
        Action* action = slot.action;
        Node* target = slot.target;
        action->retain();
        target->retain();
        action->step(dtf);
        // The slot is read again because step() may have emptied it; removing it twice would call
        // stop() on null and lower the counts twice.
        if (m_slots[i].action == action && action->isDone()) removeAt(i);
        target->release();
        action->release();
    }
    m_updating = false;
    compact();
}

}  // namespace eng
