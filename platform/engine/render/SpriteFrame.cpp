// Sprite frames and the pixel-to-point conversion of the content scale factor.
#include "engine/render/SpriteFrame.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"

namespace eng {

// A scale factor of 2 gives 0.5 points per pixel. A factor of zero or less gives 1, which avoids
// dividing by zero and keeps the result positive for callers such as Sprite::makeQuad() that
// invert it.
float pointsPerPixel() {
    const float factor = Director::getInstance()->getContentScaleFactor();
    return factor > 0.f ? 1.f / factor : 1.f;
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    if (!texture) {
        ENG_ASSERT_LOG();
        return nullptr;
    }
    auto* frame = new SpriteFrame();
    frame->m_texture = texture;
    frame->m_rectInPixels = rectInPixels;
    frame->m_rotated = rotated;
    frame->m_offsetInPixels = offsetInPixels;
    // If either side of the original size is not positive, the frame counts as untrimmed and takes
    // the rectangle's size.
    frame->m_originalSizeInPixels = (originalSizeInPixels.width > 0 && originalSizeInPixels.height > 0)
                                        ? originalSizeInPixels
                                        : rectInPixels.size;
    // The caller has to retain the frame to keep it beyond the autorelease pool.
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture) {
    if (!texture) {
        ENG_ASSERT_LOG();
        return nullptr;
    }
    return create(texture, Rect(Vec2::ZERO, texture->getContentSizeInPixels()));
}

// The frame stores pixels and converts on each call, so the result follows the current scale
// factor: 64 pixels at factor 2 are 32 points.
Rect SpriteFrame::getRect() const {
    const float k = pointsPerPixel();
    return {m_rectInPixels.origin.x * k, m_rectInPixels.origin.y * k, m_rectInPixels.size.width * k,
            m_rectInPixels.size.height * k};
}

Vec2 SpriteFrame::getOffset() const {
    return m_offsetInPixels * pointsPerPixel();
}

// Sprite::setSpriteFrame() makes this the content size, so trimmed frames keep the layout of the
// full picture.
Size SpriteFrame::getOriginalSize() const {
    const float k = pointsPerPixel();
    return {m_originalSizeInPixels.width * k, m_originalSizeInPixels.height * k};
}

}  // namespace eng
