// The layout computation: one axis at a time, size first, then position.
#include "engine/ui/LayoutRule.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {
namespace {

struct AxisRule {
    const std::optional<float>& lowMargin;   // left or bottom
    const std::optional<float>& highMargin;  // right or top
    const std::optional<float>& percentPosition;
    const std::optional<float>& percentSize;
};

// Lays out one axis: `position` of the anchor, `size` of the content, with `anchor` and `scale` of the
// node inside a parent extent of `parent`.
void layoutAxis(const AxisRule& rule, float parent, float anchor, float scale, float& position, float& size) {
    if (rule.lowMargin && rule.highMargin) {
        const float scaled = parent - *rule.lowMargin - *rule.highMargin;
        size = scale != 0.f ? std::max(0.f, scaled / std::abs(scale)) : 0.f;
    } else if (rule.percentSize) {
        size = std::max(0.f, parent * *rule.percentSize / 100.f);
    }
    // Offsets of the scaled box's low and high edges from the anchor point.
    const float extent = size * scale;
    const float offLow = std::min(-anchor * extent, (1.f - anchor) * extent);
    const float offHigh = std::max(-anchor * extent, (1.f - anchor) * extent);
    if (rule.lowMargin) {
        position = *rule.lowMargin - offLow;
    } else if (rule.highMargin) {
        position = parent - *rule.highMargin - offHigh;
    } else if (rule.percentPosition) {
        position = parent * *rule.percentPosition / 100.f;
    }
}

}  // namespace

LayoutBox computeLayout(const LayoutRule& rule, const Size& parentSize, const LayoutBox& box) {
    LayoutBox out = box;
    layoutAxis({rule.left, rule.right, rule.percentX, rule.percentWidth}, parentSize.width, box.anchor.x,
               box.scale.x, out.position.x, out.size.width);
    layoutAxis({rule.bottom, rule.top, rule.percentY, rule.percentHeight}, parentSize.height, box.anchor.y,
               box.scale.y, out.position.y, out.size.height);
    return out;
}

}  // namespace eng::ui
