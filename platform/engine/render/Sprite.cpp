// Sprite geometry (texture rectangle, trim, flips, rotated sheet regions) and queueing.
#include "engine/render/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteBatchNode.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <utility>

namespace eng {

// ---- Creation -----------------------------------------------------------------------------------

Sprite* Sprite::create() {
    return initAutoreleased(new Sprite(), &Sprite::init);
}

Sprite* Sprite::create(const std::string& filename) {
    Sprite* sprite = create();
    if (sprite) sprite->setTexture(filename);
    return sprite;
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    Sprite* sprite = create();
    if (!sprite) return nullptr;
    if (Texture2D* texture = TextureCache::getInstance()->addImage(filename)) {
        // The texture is stored directly because setTexture() would first size the sprite to the
        // whole picture; the given rectangle follows at once. When loading fails, both steps are
        // skipped and the sprite stays empty.
        sprite->m_texture = texture;
        sprite->setTextureRect(rect);
    }
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    Sprite* sprite = create();
    if (sprite) sprite->setTexture(texture);
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    Sprite* sprite = create();
    if (!sprite) return nullptr;
    if (!texture) {
        engineLog("Sprite: no texture given");
        return sprite;
    }
    sprite->m_texture = texture;
    // Passing the rectangle's own size as the untrimmed size makes the content exactly as large as
    // the drawn rectangle, with no trim margin.
    sprite->setTextureRect(rect, rotated, rect.size);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Sprite* sprite = create();
    if (!sprite) return nullptr;
    if (!frame) {
        engineLog("Sprite: no sprite frame given");
        return sprite;
    }
    sprite->setSpriteFrame(frame);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    Sprite* sprite = create();
    if (sprite) sprite->setSpriteFrame(frameName);
    return sprite;
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

// ---- Picture ------------------------------------------------------------------------------------

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    m_spriteFrame.reset();
    m_texture = texture;
    // Unlike the overload taking a texture, this one resets the rectangle every time, so a region
    // of the previous picture is not carried over to the new file.
    setTextureRect(texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO);
}

void Sprite::setTexture(Texture2D* texture) {
    m_texture = texture;
    if (!texture) {
        setTextureRect(Rect::ZERO);
        return;
    }
    // A rectangle that is not empty is kept, so a sprite showing a 32 x 32 region goes on showing
    // the same region of the new texture.
    if (m_rect.size.width <= 0 || m_rect.size.height <= 0)
        setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

// The other rectangle overload ends here. The content size has to be set before updateOffset(),
// which centres the rectangle inside it.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    m_spriteFrame.reset();  // the sprite no longer shows that frame
    m_rect = rect;
    m_rectRotated = rotated;
    m_unflippedOffset = Vec2::ZERO;
    setContentSize(untrimmedSize);
    updateOffset();
}

// A null frame is reported and leaves the sprite as it was. The frame's getters convert pixels to
// points at this moment and the results are stored, so a later change of the content scale factor
// does not reach m_rect or the offset until the frame is set again.
void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        ENG_ASSERT_LOG();
        return;
    }
    m_spriteFrame = frame;
    m_texture = frame->getTexture();
    m_rect = frame->getRect();
    m_rectRotated = frame->isRotated();
    m_unflippedOffset = frame->getOffset();
    setContentSize(frame->getOriginalSize());
    updateOffset();
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName))
        setSpriteFrame(frame);
}

// Only the trim offset is mirrored here; the picture itself is mirrored in makeQuad(), which swaps
// texture coordinates.
void Sprite::setFlippedX(bool flipped) {
    m_flippedX = flipped;
    updateOffset();
}

void Sprite::setFlippedY(bool flipped) {
    m_flippedY = flipped;
    updateOffset();
}

// Centres the rectangle in the content and then shifts it by the trim offset, negated on a flipped
// axis so the margins mirror along with the picture. With content 100 x 80, rectangle 60 x 40 and
// trim offset (10, -5) the result is (30, 15); flipped in x it is (10, 15). It has to run after
// each change to the content size, rectangle, trim offset or flips.
void Sprite::updateOffset() {
    const Size& content = getContentSize();
    m_offsetPosition.x =
        (content.width - m_rect.size.width) * 0.5f + (m_flippedX ? -1.f : 1.f) * m_unflippedOffset.x;
    m_offsetPosition.y =
        (content.height - m_rect.size.height) * 0.5f + (m_flippedY ? -1.f : 1.f) * m_unflippedOffset.y;
}

// Looked up from the parent on each call, so moving the sprite to another parent needs no
// bookkeeping here. Without a parent the cast gives null.
SpriteBatchNode* Sprite::getBatchNode() const {
    return dynamic_cast<SpriteBatchNode*>(getParent());
}

// ---- Drawing ------------------------------------------------------------------------------------

std::array<TexturedVertex, 4> Sprite::makeQuad(const AffineTransform& transform) const {
    std::array<TexturedVertex, 4> quad{};
    const float x0 = m_offsetPosition.x, y0 = m_offsetPosition.y;
    const float x1 = x0 + m_rect.size.width, y1 = y0 + m_rect.size.height;
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};

    // Texture coordinates of the stored rectangle (v grows downwards, as the picture's rows).
    float left = 0, right = 0, top = 0, bottom = 0;
    if (m_texture) {
        // Pixels per point, the inverse of the conversion used for sprite frames. At a content
        // scale factor of 2 this is 2, so a width of 50 points covers 100 pixels, or 0.25 of a
        // texture 400 pixels wide.
        const float perPoint = 1.f / pointsPerPixel();
        const float texW = static_cast<float>(m_texture->getPixelsWide());
        const float texH = static_cast<float>(m_texture->getPixelsHigh());
        // m_rect holds the size of the upright picture, while a rotated region lies on its side in
        // the texture: a 60 x 40 picture occupies 40 across and 60 down. Only the size is
        // exchanged; the origin is already the stored region's top-left corner.
        const float storedW = (m_rectRotated ? m_rect.size.height : m_rect.size.width) * perPoint;
        const float storedH = (m_rectRotated ? m_rect.size.width : m_rect.size.height) * perPoint;
        left = m_rect.origin.x * perPoint / texW;
        top = m_rect.origin.y * perPoint / texH;
        right = left + storedW / texW;
        bottom = top + storedH / texH;
    }
    // Corner order: bottom left, bottom right, top right, top left of the picture as shown. A rotated
    // region is stored turned 90 degrees clockwise: the picture's bottom-left is the region's top-left.
    Vec2 uv[4];
    if (m_rectRotated) {
        uv[0] = {left, top};
        uv[1] = {left, bottom};
        uv[2] = {right, bottom};
        uv[3] = {right, top};
    } else {
        uv[0] = {left, bottom};
        uv[1] = {right, bottom};
        uv[2] = {right, top};
        uv[3] = {left, top};
    }
    // The coordinates are indexed by corners of the picture as shown, so the same swaps serve
    // rotated and upright regions. Swapping left with right and then top with bottom turns the
    // picture by 180 degrees when both flips are set.
    if (m_flippedX) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[2], uv[3]);
    }
    if (m_flippedY) {
        std::swap(uv[0], uv[3]);
        std::swap(uv[1], uv[2]);
    }
    // Without a texture the colour is treated as premultiplied, in keeping with the default blend
    // function.
    const bool premultiplied = !m_texture || m_texture->hasPremultipliedAlpha();
    const Color4B color = vertexColor(getDisplayedColor(), getDisplayedOpacity(), premultiplied);
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = transform.apply(corners[i]);
        quad[i] = {p.x, p.y, uv[i].x, uv[i].y, color};
    }
    return quad;
}

// Both routes use the quad already transformed to world space. In a batch only the vertices are
// handed over, so the batch's texture, blend function and global z apply and the sprite's own
// m_blend and global z have no effect.
void Sprite::draw(RenderQueue& renderer, const AffineTransform& nodeToWorld, uint32_t) {
    if (!m_texture || m_rect.size.width <= 0 || m_rect.size.height <= 0) return;
    const std::array<TexturedVertex, 4> quad = makeQuad(nodeToWorld);
    if (SpriteBatchNode* batch = getBatchNode()) {
        batch->appendQuad(quad);
        return;
    }
    renderer.addTexturedQuads(m_texture.get(), quad, getGlobalZOrder(), m_blend);
}

}  // namespace eng
