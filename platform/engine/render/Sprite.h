// Sprite: a picture node drawing a rectangle of a texture with the node's transform, opacity, colour
// and flips; a sprite whose parent is a SpriteBatchNode is drawn by that batch.
#pragma once

#include "engine/core/Node.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

#include <array>
#include <string>

namespace eng {

class SpriteBatchNode;

class Sprite : public Node {
public:
    // Every create answers an autoreleased sprite. A missing or broken picture, or an unknown frame
    // name, gives one log line naming it and an empty sprite that draws nothing (no texture, size zero).
    static Sprite* create();
    // The whole picture of a PNG or JPEG file (through the texture cache).
    static Sprite* create(const std::string& filename);
    // A rectangle (points) of a file's picture.
    static Sprite* create(const std::string& filename, const Rect& rect);
    // A rectangle (points, top-left origin) of a texture; `rotated` as stored in a sheet.
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A frame of the SpriteFrameCache by name.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);

    bool init() override;

    // ---- Picture --------------------------------------------------------------------------------
    // Replaces the picture with a whole file (an empty sprite when it cannot be loaded).
    void setTexture(const std::string& filename);
    // Replaces the texture; the rectangle becomes the whole texture when it was empty.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture.get(); }
    // The texture rectangle in points (top-left origin); sets the content size to its size. The sprite
    // frame, if any, is forgotten (getSpriteFrame() answers null).
    void setTextureRect(const Rect& rect);
    // The same with the rotated flag and the untrimmed size that becomes the content size.
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }
    void setSpriteFrame(SpriteFrame* frame);
    // A frame of the SpriteFrameCache by name; an unknown name logs one line and changes nothing.
    void setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return m_spriteFrame.get(); }

    // ---- Appearance -----------------------------------------------------------------------------
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return m_flippedX; }
    bool isFlippedY() const { return m_flippedY; }
    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    // The batch node that draws this sprite (its parent when that is a SpriteBatchNode), or null.
    SpriteBatchNode* getBatchNode() const;

    // The four corners (bottom left, bottom right, top right, top left) in the space `transform` maps
    // the node's coordinates to, with texture coordinates and the displayed colour.
    std::array<TexturedVertex, 4> makeQuad(const AffineTransform& transform) const;

    void draw(RenderQueue& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

protected:
    Sprite() = default;

private:
    void updateOffset();

    RefPtr<Texture2D> m_texture;
    RefPtr<SpriteFrame> m_spriteFrame;
    Rect m_rect;  // points
    bool m_rectRotated = false;
    Vec2 m_unflippedOffset;  // trim offset from the centre, points
    Vec2 m_offsetPosition;   // bottom-left of the drawn rectangle inside the content, points
    bool m_flippedX = false;
    bool m_flippedY = false;
    BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace eng
