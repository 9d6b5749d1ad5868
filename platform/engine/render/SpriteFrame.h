// One picture inside a texture: its rectangle, whether the sheet stores it rotated, and the trim.
#pragma once

#include "engine/base/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"

namespace eng {

class SpriteFrame : public Ref {
public:
    // `rectInPixels`: the picture's place in the texture (top-left origin, y down) with its size as it is
    // shown; a rotated frame occupies height x width pixels there, turned 90 degrees clockwise.
    // `offsetInPixels`: centre of the stored (trimmed) picture relative to the centre of the untrimmed
    // one (y up). `originalSizeInPixels`: the untrimmed size (the rectangle's size when zero).
    // Autoreleased; null with an assertion line when `texture` is null.
    static SpriteFrame* create(Texture2D* texture, const Rect& rectInPixels, bool rotated = false,
                               const Vec2& offsetInPixels = Vec2::ZERO,
                               const Size& originalSizeInPixels = Size::ZERO);
    // The whole texture.
    static SpriteFrame* createWithTexture(Texture2D* texture);

    Texture2D* getTexture() const { return m_texture.get(); }
    const Rect& getRectInPixels() const { return m_rectInPixels; }
    bool isRotated() const { return m_rotated; }
    const Vec2& getOffsetInPixels() const { return m_offsetInPixels; }
    const Size& getOriginalSizeInPixels() const { return m_originalSizeInPixels; }
    // The same in points (pixels divided by the content scale factor).
    Rect getRect() const;
    Vec2 getOffset() const;
    Size getOriginalSize() const;

private:
    SpriteFrame() = default;

    RefPtr<Texture2D> m_texture;
    Rect m_rectInPixels;
    bool m_rotated = false;
    Vec2 m_offsetInPixels;
    Size m_originalSizeInPixels;
};

// Points per pixel of the director's content scale factor (1 / factor).
float pointsPerPixel();

}  // namespace eng
