// The layout computation: margins, stretching, percent placement, anchors and scale.
#include "engine/ui/LayoutRule.h"

#include <gtest/gtest.h>

namespace {

using eng::Size;
using eng::Vec2;
using eng::ui::computeLayout;
using eng::ui::LayoutBox;
using eng::ui::LayoutRule;

// Runs computeLayout over a table of cases and compares the position and size it returns. The
// helpers build a rule from optional values, where an empty one leaves that part of the rule unset
// and 0 is a real margin. The axes are worked out separately, so a case that sets one axis expects
// the box's own value on the other.
struct Case {
    const char* name;
    LayoutRule rule;
    LayoutBox box;
    Vec2 position;
    Size size;
};

LayoutRule margins(std::optional<float> left, std::optional<float> right, std::optional<float> bottom,
                   std::optional<float> top) {
    LayoutRule rule;
    rule.left = left;
    rule.right = right;
    rule.bottom = bottom;
    rule.top = top;
    return rule;
}

LayoutRule percent(std::optional<float> x, std::optional<float> y, std::optional<float> w,
                   std::optional<float> h) {
    LayoutRule rule;
    rule.percentX = x;
    rule.percentY = y;
    rule.percentWidth = w;
    rule.percentHeight = h;
    return rule;
}

TEST(LayoutRule, PlacesAndSizesAgainstTheParent) {
    const Size parent(640, 1138);
    // The fields are position, size, anchor and scale. The odd position (7, 9) shows which axis a
    // rule left alone.
    const LayoutBox box100{Vec2(7, 9), Size(100, 50), Vec2(0, 0), Vec2(1, 1)};
    const LayoutBox centred{Vec2(7, 9), Size(100, 50), Vec2(0.5f, 0.5f), Vec2(1, 1)};
    // Scaled, it covers 200 x 100 around its anchor: a left margin of 10 puts x at 10 + 100 = 110,
    // a top margin of 20 puts y at 1138 - 20 - 50 = 1068.
    const LayoutBox doubled{Vec2(7, 9), Size(100, 50), Vec2(0.5f, 0.5f), Vec2(2, 2)};
    // With a negative scale and anchor 0 the box reaches 100 to the left of its position, so a
    // left margin of 10 needs x = 110.
    const LayoutBox mirrored{Vec2(7, 9), Size(100, 50), Vec2(0, 0), Vec2(-1, 1)};
    const Case cases[] = {
        {"empty rule keeps the box", LayoutRule{}, box100, Vec2(7, 9), Size(100, 50)},
        {"left and bottom margins place the low edges", margins(10, {}, 20, {}), box100, Vec2(10, 20),
         Size(100, 50)},
        {"right and top margins place the high edges", margins({}, 10, {}, 20), box100, Vec2(530, 1068),
         Size(100, 50)},
        {"top margin with a centred anchor", margins({}, {}, {}, 20), centred, Vec2(7, 1093), Size(100, 50)},
        {"margins measure the scaled box", margins(10, {}, {}, 20), doubled, Vec2(110, 1068), Size(100, 50)},
        {"both margins stretch", margins(10, 30, 0, 0), box100, Vec2(10, 0), Size(600, 1138)},
        {"stretching divides by the scale", margins(0, 0, {}, {}), doubled, Vec2(320, 9), Size(320, 50)},
        {"a mirrored box keeps its edge on the margin", margins(10, {}, {}, {}), mirrored, Vec2(110, 9),
         Size(100, 50)},
        {"percent position places the anchor", percent(50, 100, {}, {}), centred, Vec2(320, 1138),
         Size(100, 50)},
        {"percent size", percent({}, {}, 100, 50), box100, Vec2(7, 9), Size(640, 569)},
        {"percent size then margin",
         [] {
             LayoutRule r = percent({}, {}, 50, {});
             // The percent size applies first: half of 640 is 320, so the right margin 0 gives x =
             // 640 - 320 = 320.
             r.right = 0;
             return r;
         }(),
         box100, Vec2(320, 9), Size(320, 50)},
        {"margins wider than the parent give no negative size", margins(400, 400, {}, {}), box100,
         Vec2(400, 9), Size(0, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LayoutBox out = computeLayout(c.rule, parent, c.box);
        EXPECT_FLOAT_EQ(out.position.x, c.position.x);
        EXPECT_FLOAT_EQ(out.position.y, c.position.y);
        EXPECT_FLOAT_EQ(out.size.width, c.size.width);
        EXPECT_FLOAT_EQ(out.size.height, c.size.height);
    }
}

}  // namespace
