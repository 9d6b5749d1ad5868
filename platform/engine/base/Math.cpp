// Out-of-line parts of the 2D math types.
#include "Math.h"

#include <algorithm>

namespace eng {

// Computes bounding rectangles and the inverse of a 2D affine transform. Both rectangle methods
// find the extreme edges first and then convert them back to origin and size; an empty rectangle
// gets no special treatment and still stretches a union.
Rect Rect::unionWithRect(const Rect& r) const {
    const float minX = std::min(getMinX(), r.getMinX());
    const float minY = std::min(getMinY(), r.getMinY());
    const float maxX = std::max(getMaxX(), r.getMaxX());
    const float maxY = std::max(getMaxY(), r.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::inverse() const {
    const float det = a * d - b * c;
    // A transform that collapses the plane has no inverse and yields identity; only an exact zero
    // is caught.
    if (det == 0.f) return identity();
    const float inv = 1.f / det;
    // Scale 2 with tx = 10 has det 4, so the new tx is (0 - 2 * 10) / 4 = -5, undoing x * 2 + 10.
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

Rect AffineTransform::applyToRect(const Rect& r) const {
    // Under rotation any corner can become an extreme, so all four are transformed.
    const Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                       apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace eng
