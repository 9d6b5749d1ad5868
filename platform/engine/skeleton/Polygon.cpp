// Even-odd point-in-polygon test.
#include "engine/skeleton/Polygon.h"

namespace eng::skel {

Polygon::Polygon(std::vector<float> vertices) : m_vertices(std::move(vertices)) {
    if (m_vertices.size() % 2 != 0) m_vertices.pop_back();
}

bool Polygon::containsPoint(float x, float y) const {
    const size_t n = m_vertices.size() / 2;
    if (n < 3) return false;
    bool inside = false;
    // A horizontal ray to the right: count the edges that straddle y and cross it right of x.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = m_vertices[2 * i], yi = m_vertices[2 * i + 1];
        const float xj = m_vertices[2 * j], yj = m_vertices[2 * j + 1];
        if ((yi > y) != (yj > y)) {
            const float crossX = xi + (y - yi) * (xj - xi) / (yj - yi);
            if (x < crossX) inside = !inside;
        }
    }
    return inside;
}

}  // namespace eng::skel
