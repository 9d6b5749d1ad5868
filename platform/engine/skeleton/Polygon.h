// A closed polygon of the skeleton runtime (hit areas): its vertices and the even-odd containment test.
#pragma once

#include "engine/base/Math.h"

#include <vector>

namespace eng::skel {

class Polygon {
public:
    Polygon() = default;
    // Takes x0, y0, x1, y1, ... (an odd trailing value is dropped).
    explicit Polygon(std::vector<float> vertices);

    const std::vector<float>& getVertices() const { return m_vertices; }
    int getPointCount() const { return static_cast<int>(m_vertices.size() / 2); }
    Vec2 getPoint(int i) const {
        return {m_vertices[2 * static_cast<size_t>(i)], m_vertices[2 * static_cast<size_t>(i) + 1]};
    }

    // Even-odd rule: a point is inside when a ray from it crosses the outline an odd number of times.
    // Fewer than three points contain nothing.
    bool containsPoint(float x, float y) const;
    bool containsPoint(Vec2 p) const { return containsPoint(p.x, p.y); }

private:
    std::vector<float> m_vertices;
};

}  // namespace eng::skel
