// A minimal physics body: a convex or concave polygon outline with a material and an offset, as built
// from a skeleton's bounding box. It holds the shape only; nothing simulates it. Main thread.
#pragma once

#include "engine/base/Math.h"
#include "engine/core/Ref.h"

#include <vector>

namespace eng {

// Surface properties of a body's shape.
struct PhysicsMaterial {
    float density = 0.1f;
    float restitution = 0.5f;  // bounciness, 0..1
    float friction = 0.5f;
    constexpr bool operator==(const PhysicsMaterial&) const = default;
};

// The material bodies get when none is given.
inline constexpr PhysicsMaterial kPhysicsMaterialDefault{};

class PhysicsBody : public Ref {
public:
    // A body whose outline is `points` (in order, at least three, all finite), moved by `offset`.
    // Autoreleased; null with an assertion line for fewer than three points or a non-finite one.
    static PhysicsBody* createPolygon(const Vec2* points, int count,
                                      const PhysicsMaterial& material = kPhysicsMaterialDefault,
                                      const Vec2& offset = Vec2::ZERO);

    const std::vector<Vec2>& getPoints() const { return m_points; }
    const PhysicsMaterial& getMaterial() const { return m_material; }
    const Vec2& getOffset() const { return m_offset; }
    // Signed area of the outline: positive when the points run counter-clockwise.
    float getSignedArea() const;
    // Mass from the area and the material's density.
    float getMass() const;

private:
    PhysicsBody() = default;

    std::vector<Vec2> m_points;
    PhysicsMaterial m_material;
    Vec2 m_offset;
};

}  // namespace eng
