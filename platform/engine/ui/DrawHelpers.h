// Drawing helpers shared by the widgets (internal to the ui library). Main thread, while visiting.
#pragma once

#include "engine/base/Math.h"

#include <cstdint>

namespace eng {
class RenderQueue;
class Sprite;
}  // namespace eng

namespace eng::ui::detail {

// Queues `sprite` (not part of the tree) stretched over the rectangle (0, 0, size) of the node whose
// node-to-world transform is `nodeToWorld`, zoomed by `zoom` about the rectangle's centre, tinted by
// `color` and `opacity`. A sprite without a picture draws nothing.
void queueStretchedSprite(RenderQueue& renderer, Sprite& sprite, const AffineTransform& nodeToWorld,
                          const Size& size, float zoom, const Color3B& color, uint8_t opacity,
                          float globalZOrder);

// Queues a solid rectangle (node coordinates) in `color` whose alpha is multiplied by `opacity`.
void queueSolidRect(RenderQueue& renderer, const AffineTransform& nodeToWorld, const Rect& rect,
                    const Color4B& color, uint8_t opacity, float globalZOrder);

// `a` times `b` / 255 per channel.
Color3B multiply(const Color3B& a, const Color3B& b);

}  // namespace eng::ui::detail
