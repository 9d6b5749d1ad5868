// Polygon bodies: validation of the outline and its area.
#include "engine/skeleton/physics/PhysicsBody.h"

#include "engine/base/Log.h"

#include <cmath>

namespace eng {

// Checks a polygon outline, copies it into an autoreleased body, and derives area and mass from
// the stored points on each call.
PhysicsBody* PhysicsBody::createPolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                        const Vec2& offset) {
    if (!ENG_CHECK(points != nullptr && count >= 3)) return nullptr;
    for (int i = 0; i < count; ++i) {
        if (!ENG_CHECK(std::isfinite(points[i].x) && std::isfinite(points[i].y))) return nullptr;
    }
    auto* body = new PhysicsBody();
    body->m_points.assign(points, points + count);
    body->m_material = material;
    body->m_offset = offset;
    body->autorelease();
    return body;
}

float PhysicsBody::getSignedArea() const {
    double twice = 0.0;
    // Starting `j` at the last point adds the closing edge. The square (0,0), (1,0), (1,1), (0,1)
    // sums to 2, so its area is 1.
    for (size_t i = 0, j = m_points.size() - 1; i < m_points.size(); j = i++) {
        twice += static_cast<double>(m_points[j].x) * m_points[i].y -
                 static_cast<double>(m_points[i].x) * m_points[j].y;
    }
    return static_cast<float>(twice * 0.5);
}

float PhysicsBody::getMass() const {
    // fabs keeps the mass of a clockwise outline from being negative.
    return std::fabs(getSignedArea()) * m_material.density;
}

}  // namespace eng
