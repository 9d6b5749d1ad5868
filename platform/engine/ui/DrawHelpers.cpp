// Drawing helpers: stretched sprites and solid rectangles through the render queue.
#include "engine/ui/DrawHelpers.h"

#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

#include <array>

namespace eng::ui::detail {

// Turns node-space shapes into four-vertex quads in world space and adds them to the render queue.
// Sprites are first fitted to the target size by an extra transform, and solid rectangles are
// built corner by corner with no texture. Both leave early when there is nothing visible to draw.
// The sprite passed in is used as a scratch object: its colour and opacity are overwritten on each
// call.
void queueStretchedSprite(RenderQueue& renderer, Sprite& sprite, const AffineTransform& nodeToWorld,
                          const Size& size, float zoom, const Color3B& color, uint8_t opacity,
                          float globalZOrder) {
    const Size& picture = sprite.getContentSize();
    // The size check also protects the two divisions below from a zero picture size.
    if (sprite.getTexture() == nullptr || picture.width <= 0.f || picture.height <= 0.f) return;
    const float sx = size.width / picture.width;
    const float sy = size.height / picture.height;
    const float cx = size.width * 0.5f;
    const float cy = size.height * 0.5f;
    // The translation keeps the centre fixed while zooming. For a width of 100 and zoom 1.1 it is
    // 50 - 55 = -5, so the picture spans -5 to 105.
    const AffineTransform fit{zoom * sx, 0.f, 0.f, zoom * sy, cx - zoom * cx, cy - zoom * cy};
    sprite.setColor(color);
    sprite.setOpacity(opacity);
    const std::array<TexturedVertex, 4> quad = sprite.makeQuad(nodeToWorld * fit);
    renderer.addTexturedQuads(sprite.getTexture(), quad, globalZOrder, sprite.getBlendFunc());
}

void queueSolidRect(RenderQueue& renderer, const AffineTransform& nodeToWorld, const Rect& rect,
                    const Color4B& color, uint8_t opacity, float globalZOrder) {
    // Adding 127 rounds to the nearest value: alpha 180 at opacity 128 gives 23167 / 255 = 90.
    const uint8_t alpha = static_cast<uint8_t>((color.a * opacity + 127) / 255);
    if (alpha == 0 || rect.size.width <= 0.f || rect.size.height <= 0.f) return;
    const Color4B vertex = vertexColor(Color3B{color.r, color.g, color.b}, alpha, true);
    const Vec2 corners[4] = {{rect.getMinX(), rect.getMinY()},
                             {rect.getMaxX(), rect.getMinY()},
                             {rect.getMaxX(), rect.getMaxY()},
                             {rect.getMinX(), rect.getMaxY()}};
    std::array<TexturedVertex, 4> quad;
    for (size_t i = 0; i < 4; ++i) {
        const Vec2 p = nodeToWorld.apply(corners[i]);
        quad[i] = TexturedVertex{p.x, p.y, 0.f, 0.f, vertex};
    }
    renderer.addTexturedQuads(nullptr, quad, globalZOrder);
}

Color3B multiply(const Color3B& a, const Color3B& b) {
    // The product is computed as int, so it cannot overflow a byte, and 255 leaves the other
    // factor unchanged.
    auto mul = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * y + 127) / 255); };
    return {mul(a.r, b.r), mul(a.g, b.g), mul(a.b, b.b)};
}

}  // namespace eng::ui::detail
