// The widget layout pass over the node tree.
#include "engine/ui/LayoutPass.h"

#include "engine/core/Node.h"

#include <vector>

namespace eng::ui {

// Walks the node tree from the top down and writes computed sizes and positions back to the nodes.
// A node gets its own size before its children are visited, because they are measured against it.
// The geometry is read into a LayoutBox, computed without touching the node, and only values that
// differ are set.
void applyLayoutRule(Node* node, const Size& parentSize) {
    auto* layoutable = dynamic_cast<Layoutable*>(node);
    if (layoutable != nullptr) applyLayoutRule(node, layoutable->getLayoutRule(), parentSize);
}

void applyLayoutRule(Node* node, const LayoutRule& rule, const Size& parentSize) {
    if (node == nullptr || rule.empty()) return;
    const LayoutBox before{node->getPosition(), node->getContentSize(), node->getAnchorPoint(),
                           Vec2(node->getScaleX(), node->getScaleY())};
    const LayoutBox after = computeLayout(rule, parentSize, before);
    if (rule.setsSize() && !(after.size == before.size)) node->setContentSize(after.size);
    if (!(after.position == before.position)) node->setPosition(after.position);
}

void runLayoutPass(Node* root) {
    if (root == nullptr) return;
    // A retained copy: a widget that resizes may rearrange its own children.
    const std::vector<RefPtr<Node>> children(root->getChildren().begin(), root->getChildren().end());
    for (const RefPtr<Node>& child : children) {
        // The parent's size is read again for each child, so a change made while laying out an
        // earlier sibling is taken into account.
        applyLayoutRule(child.get(), root->getContentSize());
        runLayoutPass(child.get());
    }
}

namespace {

void follow(Node* node, const Size& parentSize, const Size& before, const Size& after) {
    // A node as large as the whole old area was sized to the screen (by its owner, or by the loader,
    // which lays a file's root out against the visible area, whatever its parent): it is again, and its
    // rule runs against the screen too.
    const bool screenSized = node->getContentSize() == before;
    if (screenSized) node->setContentSize(after);
    auto* layoutable = dynamic_cast<Layoutable*>(node);
    if (layoutable != nullptr)
        applyLayoutRule(node, layoutable->getLayoutRule(), screenSized ? after : parentSize);
    const std::vector<RefPtr<Node>> children(node->getChildren().begin(), node->getChildren().end());
    for (const RefPtr<Node>& child : children) follow(child.get(), node->getContentSize(), before, after);
    if (auto* follower = dynamic_cast<VisibleSizeFollower*>(node)) follower->onVisibleSizeChanged(after);
}

}  // namespace

void followVisibleSize(Node* root, const Size& before, const Size& after) {
    if (root == nullptr || before == after) return;
    follow(root, after, before, after);
}

}  // namespace eng::ui
