// A coloured rectangle over the layer's content size.
#include "engine/render/LayerColor.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

#include <array>

namespace eng {

// Fills the node's content rectangle with one flat colour by queueing a single quad without a
// texture. The shorter create overloads supply transparent black or the window size and pass on to
// the one that builds the layer. Colour and alpha are stored in the node itself, so draw reads the
// displayed values afresh each time.
LayerColor* LayerColor::create() {
    return create(Color4B{0, 0, 0, 0});
}

LayerColor* LayerColor::create(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return initAutoreleased(new LayerColor(), &LayerColor::initWithColor, color, width, height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(RenderQueue& renderer, const AffineTransform& nodeToWorld, uint32_t) {
    const Size& size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    // The vertex colour has to be multiplied by alpha exactly when the blend function expects it,
    // so this follows m_blend.
    const bool premultiply = m_blend == BlendFunc::ALPHA_PREMULTIPLIED;
    const Color4B color = vertexColor(getDisplayedColor(), getDisplayedOpacity(), premultiply);
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    std::array<TexturedVertex, 4> quad{};
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = nodeToWorld.apply(corners[i]);
        // With no texture there is nothing to pick from, so the corners share one coordinate.
        quad[i] = {p.x, p.y, 0.5f, 0.5f, color};
    }
    renderer.addTexturedQuads(nullptr, quad, getGlobalZOrder(), m_blend);
}

}  // namespace eng
