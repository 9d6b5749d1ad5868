// Layout rules: where a node sits and how large it is relative to its parent, and the pure computation
// that turns a rule and the parent's size into a position and a size.
#pragma once

#include "engine/base/Math.h"

#include <optional>

namespace eng::ui {

// Per-axis rules relative to the parent's content size (parent coordinates: origin bottom left, y up).
// Margins pin the node's scaled box edges to the parent's edges, in points. Percent values are of the
// parent's size (50 = half). Horizontally: both margins stretch the width between them; otherwise the
// width follows percentWidth, and the position the one margin or percentX. Vertically the same with
// bottom/top, percentHeight and percentY. An empty field leaves that value as it was.
struct LayoutRule {
    std::optional<float> left;
    std::optional<float> right;
    std::optional<float> top;
    std::optional<float> bottom;
    std::optional<float> percentX;  // the anchor point's x as percent of the parent's width
    std::optional<float> percentY;
    std::optional<float> percentWidth;  // the content width as percent of the parent's width
    std::optional<float> percentHeight;

    // True when the rule changes nothing.
    bool empty() const {
        return !left && !right && !top && !bottom && !percentX && !percentY && !percentWidth &&
               !percentHeight;
    }
    // True when the rule sets the width or the height.
    bool setsSize() const { return (left && right) || (top && bottom) || percentWidth || percentHeight; }
};

// A node's geometry as the layout sees it.
struct LayoutBox {
    Vec2 position;      // the anchor point in the parent's coordinates
    Size size;          // content size
    Vec2 anchor{0, 0};  // fraction of the content size
    Vec2 scale{1, 1};
};

// The box after applying `rule` inside a parent of `parentSize`. Margins measure the scaled box (a
// negative scale mirrors it); rotation is not taken into account. Sizes never go below zero.
LayoutBox computeLayout(const LayoutRule& rule, const Size& parentSize, const LayoutBox& box);

}  // namespace eng::ui
