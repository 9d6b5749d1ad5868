// LayerColor: a layer filled with one colour (the node's colour and opacity).
#pragma once

#include "engine/core/Layer.h"
#include "engine/render/RenderTypes.h"

namespace eng {

class LayerColor : public Layer {
public:
    // Autoreleased. Without a size the layer covers the director's window size; the colour's alpha
    // becomes the node's opacity.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool initWithColor(const Color4B& color, float width, float height);
    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(RenderQueue& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

protected:
    LayerColor() = default;

private:
    BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace eng
