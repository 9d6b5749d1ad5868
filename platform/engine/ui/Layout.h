// Layout: the panel widget. A container with an optional background (a solid colour and/or a picture
// stretched over it) that can clip its children to its rectangle. Touches pass through a panel unless
// it is made touch-enabled. Main thread only.
#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/ImageSource.h"
#include "engine/ui/Widget.h"

#include <optional>

namespace eng::ui {

class Layout : public Widget {
public:
    // An empty panel without background, clipping off. Autoreleased.
    static Layout* create();

    // A solid fill; its alpha is the fill's opacity (the node's opacity multiplies it).
    void setBackgroundColor(const Color4B& color);
    void removeBackgroundColor() { m_backgroundColor.reset(); }
    const std::optional<Color4B>& getBackgroundColor() const { return m_backgroundColor; }
    // A picture stretched over the panel, drawn above the fill.
    void setBackgroundImage(const ImageSource& source);
    void removeBackgroundImage();
    const ImageSource& getBackgroundImage() const { return m_backgroundSource; }

    // Clipped children draw and hit only inside the panel's rectangle (its bounding box on screen when
    // rotated). Clipping covers the children drawn at the panel's global z-order.
    void setClippingEnabled(bool enabled) { m_clipping = enabled; }
    bool isClippingEnabled() const { return m_clipping; }
    bool clipsChildren() const override { return m_clipping; }

    void visit(RenderQueue& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) override;
    void draw(RenderQueue& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

protected:
    Layout() = default;

private:
    std::optional<Color4B> m_backgroundColor;
    ImageSource m_backgroundSource;
    RefPtr<Sprite> m_backgroundImage;
    bool m_clipping = false;
};

}  // namespace eng::ui
