// The widget layout pass: nodes that carry a layout rule are sized and placed relative to their parent.
// Main thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/ui/LayoutRule.h"

namespace eng {
class Node;
}

namespace eng::ui {

// Mixed into every node type that can carry a layout rule (widgets and pictures).
class Layoutable {
public:
    virtual ~Layoutable() = default;

    void setLayoutRule(const LayoutRule& rule) { m_layoutRule = rule; }
    const LayoutRule& getLayoutRule() const { return m_layoutRule; }

private:
    LayoutRule m_layoutRule;
};

// Mixed into a node that places its own children in code from the visible area (an overlay made over
// the whole screen): followVisibleSize tells it the new area once it and its subtree have followed, so
// that it can place them again as it would have placed them at that size.
class VisibleSizeFollower {
public:
    virtual ~VisibleSizeFollower() = default;
    virtual void onVisibleSizeChanged(const Size& after) = 0;
};

// Sizes and places `node` by its own rule inside a parent of `parentSize`; nodes without a rule (or that
// are not Layoutable) are left alone. Null is ignored.
void applyLayoutRule(Node* node, const Size& parentSize);
// The same with a rule given from outside (for nodes that cannot carry one).
void applyLayoutRule(Node* node, const LayoutRule& rule, const Size& parentSize);

// Lays out every node below `root`, top-down, each against its parent's content size as it is after
// the parent's own layout; `root` itself is left as it is (its caller sizes it). Null is ignored.
void runLayoutPass(Node* root);

// Follows a change of the visible area from `before` to `after` (a page resized or rotated): every node
// below `root` (and `root`) that was as large as the whole old area (scenes, levels, the screen-sized
// roots their files are laid out against) takes the new size, and every layout rule is applied again,
// top-down: a screen-sized node's against the new area, as the loader did, the others' against their
// parent; each VisibleSizeFollower is told once its own subtree has followed. Null is ignored.
void followVisibleSize(Node* root, const Size& before, const Size& after);

}  // namespace eng::ui
