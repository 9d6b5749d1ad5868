/*
 * Checks the 2D geometry with hand-worked numbers: the order in which transforms combine, the
 * inverse, and rectangle bounds.
 */
#include <gtest/gtest.h>

#include "engine/base/Math.h"

namespace {

TEST(AffineTransform, ComposesInnerFirstAndInverts) {
    const eng::AffineTransform scale{2.f, 0.f, 0.f, 3.f, 0.f, 0.f};
    const eng::AffineTransform move{1.f, 0.f, 0.f, 1.f, 10.f, 20.f};
    // The right-hand transform applies first: (1, 1) scales to (2, 3), then moves to (12, 23). The
    // other order would give (22, 63).
    const eng::Vec2 p = (move * scale).apply({1.f, 1.f});
    EXPECT_FLOAT_EQ(p.x, 12.f);
    EXPECT_FLOAT_EQ(p.y, 23.f);
    const eng::Vec2 back = (move * scale).inverse().apply(p);
    EXPECT_NEAR(back.x, 1.f, 1e-5f);
    EXPECT_NEAR(back.y, 1.f, 1e-5f);
}

TEST(Rect, ContainsEdgesAndBoundsRotatedRect) {
    const eng::Rect r{0, 0, 10, 10};
    EXPECT_TRUE(r.containsPoint({10, 10}));
    EXPECT_FALSE(r.containsPoint({10.01f, 5}));
    const float s = std::sin(eng::kPi / 4), c = std::cos(eng::kPi / 4);
    const eng::Rect b = eng::AffineTransform{c, s, -s, c, 0, 0}.applyToRect(r);
    // Turned by 45 degrees, the square's bounding box is as wide as its diagonal, about 14.14.
    EXPECT_NEAR(b.size.width, 10.f * std::sqrt(2.f), 1e-4f);
}

}  // namespace
