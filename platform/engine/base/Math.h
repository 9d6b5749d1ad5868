// Small 2D math value types shared by the whole platform layer.
#pragma once

#include <cmath>
#include <cstdint>

namespace eng {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    // Exact comparison of both components with no tolerance, so results of rounding arithmetic may
    // differ from the value expected.
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
    // Only declared here because Vec2 is still incomplete inside its own body; the inline
    // definitions after the struct give the value and let several source files include this
    // header.
    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
};
inline constexpr Vec2 Vec2::ZERO{0.f, 0.f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
    static const Size ZERO;
};
inline constexpr Size Size::ZERO{0.f, 0.f};

// Stored as a corner plus extents; the maximum edges are computed on demand. The tests below
// assume width and height are not negative, since a negative one puts the maximum edge before the
// minimum.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect&) const = default;

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
    // Edges inclusive, as a touch on a border counts as inside.
    constexpr bool containsPoint(Vec2 p) const {
        // A rectangle of zero size still contains its origin, because both comparisons allow
        // equality.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& r) const {
        // Two rectangles miss each other only if one ends before the other begins on some axis.
        // The comparisons are strict, so sharing just an edge counts as meeting: x ranges 0 to 10
        // and 10 to 20 intersect when the y ranges do too.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // Smallest rectangle holding both.
    Rect unionWithRect(const Rect& r) const;
    static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0.f, 0.f, 0.f, 0.f};

struct Color3B {
    // A default colour is white, the same value as WHITE.
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
    static const Color3B WHITE;
    static const Color3B BLACK;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};

struct Color4B {
    // Alpha starts at 255, so a colour given with only r, g and b is opaque.
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

// Channels are fractions with 1 as full strength, not bytes. Nothing here clamps them, so values
// outside 0 to 1 are kept as given.
struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr bool operator==(const Color4F&) const = default;
};

// 2D affine transform mapping (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform {
    // The defaults form the identity, which is why identity() can return an empty initializer.
    // Braced values must follow this order, with the pair (a, b) being where the x axis goes and
    // (c, d) where the y axis goes.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    static constexpr AffineTransform identity() { return {}; }
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Applies `inner` first, then this: (this * inner)(p) == this(inner(p)).
    constexpr AffineTransform operator*(const AffineTransform& inner) const {
        // The inner offset passes through this transform's linear part before tx and ty are added,
        // so order matters. Moving by (10, 0) after doubling takes (1, 1) to (12, 2); with the
        // operands swapped it goes to (22, 2).
        return {a * inner.a + c * inner.b,   b * inner.a + d * inner.b,   a * inner.c + c * inner.d,
                b * inner.c + d * inner.d,   a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    AffineTransform inverse() const;
    // Axis-aligned bounds of a rectangle after transformation.
    Rect applyToRect(const Rect& r) const;
    constexpr bool operator==(const AffineTransform&) const = default;
};

constexpr float kPi = 3.14159265358979323846f;
// A half turn, 180, gives kPi. The angle is not wrapped, so 540 gives three times kPi.
constexpr float degreesToRadians(float deg) { return deg * kPi / 180.f; }
constexpr float radiansToDegrees(float rad) { return rad * 180.f / kPi; }

}  // namespace eng
