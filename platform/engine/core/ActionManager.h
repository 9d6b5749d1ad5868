// The action manager: steps every running action once per frame, grouped by target node so a node's
// actions pause, resume and stop together. Safe to add and stop actions from inside an action.
// Main thread only.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Retains `action`, starts it on `target` and steps it every frame until it is done or stopped.
    // An action added during an update is first stepped in the next one. Null arguments, or an action
    // that already runs, are refused with an assertion line.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const { return m_live; }

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // Steps every running action by dt seconds.
    void update(double dt);

private:
    struct Slot {
        Action* action;  // retained; null once stopped
        Node* target;
        bool paused;
    };
    struct TargetInfo {
        size_t live = 0;
    };
    void removeAt(size_t index);
    void compact();

    std::vector<Slot> m_slots;
    std::unordered_map<const Node*, TargetInfo> m_targets;
    std::vector<Action*> m_toRelease;
    size_t m_live = 0;
    bool m_updating = false;
    bool m_hasHoles = false;
};

}  // namespace eng
