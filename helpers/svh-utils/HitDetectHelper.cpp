// Pixel hit test through a one-pixel render target placed as a window onto the screen's lower-left pixel.
#include "helpers/svh-utils/HitDetectHelper.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Screenshot.h"

#include <algorithm>

using namespace eng;

RenderTexture* HitDetectHelper::_sharedRenderTexture = nullptr;
HitDetectHelper::HitDetectHelperNode* HitDetectHelper::_helperNode = nullptr;

// ---- HitDetectHelperNode ------------------------------------------------------------------------

HitDetectHelper::HitDetectHelperNode::HitDetectHelperNode() : m_pixelRead(false), m_pixelPoint(0.f, 0.f) {}

HitDetectHelper::HitDetectHelperNode::~HitDetectHelperNode() = default;

HitDetectHelper::HitDetectHelperNode* HitDetectHelper::HitDetectHelperNode::create(const Vec2& point) {
    using Init = bool (HitDetectHelperNode::*)(const Vec2&);
    return initAutoreleased(new HitDetectHelperNode(), static_cast<Init>(&HitDetectHelperNode::init), point);
}

bool HitDetectHelper::HitDetectHelperNode::init(const Vec2& point) {
    m_pixelPoint = point;
    reset();
    return Node::init();
}

void HitDetectHelper::HitDetectHelperNode::reset() {
    m_pixelRead = false;
    for (uint8_t& byte : m_pixel) byte = 0;
}

void HitDetectHelper::HitDetectHelperNode::readPixel() {
    m_pixelRead = true;
    // The platform's read-back checks for a live context; without one the pixel reads as nothing.
    const Image pixel = screenshot::readFramebuffer(
        Viewport{static_cast<int>(m_pixelPoint.x), static_cast<int>(m_pixelPoint.y), 1, 1});
    for (unsigned i = 0; i < 4; ++i) m_pixel[i] = pixel.pixels.size() == 4 ? pixel.pixels[i] : 0;
}

uint8_t HitDetectHelper::HitDetectHelperNode::getPixelValue(unsigned int i) const {
    return i < 4 ? m_pixel[i] : 0;
}

void HitDetectHelper::HitDetectHelperNode::draw(RenderQueue& renderer, const AffineTransform&, uint32_t) {
    m_renderCommand.init(getGlobalZOrder());
    m_renderCommand.func = [this] { readPixel(); };
    renderer.addCommand(m_renderCommand);
}

bool HitDetectHelper::HitDetectHelperNode::getPixelRead() const {
    return m_pixelRead;
}

void HitDetectHelper::HitDetectHelperNode::setPixelRead(bool pixelRead) {
    m_pixelRead = pixelRead;
}

Vec2 HitDetectHelper::HitDetectHelperNode::getPixelPoint() const {
    return m_pixelPoint;
}

void HitDetectHelper::HitDetectHelperNode::setPixelPoint(const Vec2& point) {
    m_pixelPoint = point;
}

// ---- hitTest ------------------------------------------------------------------------------------

namespace {

// A stand-alone copy of a batched picture: the batch draws its children itself, so the picture cannot
// be drawn alone. The copy shows the same sprite frame (keeping a trimmed frame's offset) or else the
// same texture rectangle and rotated flag; it takes the content size and what the answer depends on:
// scale, flips, visibility, displayed opacity and colour, blending.
Sprite* standAloneCopy(Sprite* sprite) {
    Sprite* copy = sprite->getSpriteFrame()
                       ? Sprite::createWithSpriteFrame(sprite->getSpriteFrame())
                       : Sprite::createWithTexture(sprite->getTexture(), sprite->getTextureRect(),
                                                   sprite->isTextureRectRotated());
    copy->setContentSize(sprite->getContentSize());
    copy->setScale(sprite->getScaleX(), sprite->getScaleY());
    copy->setFlippedX(sprite->isFlippedX());
    copy->setFlippedY(sprite->isFlippedY());
    copy->setVisible(sprite->isVisible());
    copy->setOpacity(sprite->getDisplayedOpacity());
    copy->setColor(sprite->getDisplayedColor());
    copy->setBlendFunc(sprite->getBlendFunc());
    return copy;
}

// The highest global z-order in a subtree: the pixel read must come after everything the picture draws,
// and the queue inside the target is ordered by global z.
float highestGlobalZ(const Node* node) {
    float z = node->getGlobalZOrder();
    for (const Node* child : node->getChildren()) z = std::max(z, highestGlobalZ(child));
    return z;
}

}  // namespace

bool HitDetectHelper::hitTest(Sprite* sprite, const Vec2& point) {
    if (!sprite) {
        ENG_ASSERT_LOG();
        return false;
    }
    Renderer* renderer = Renderer::getInstance();

    if (!_sharedRenderTexture) {
        _sharedRenderTexture = RenderTexture::create(1, 1);
        if (!_sharedRenderTexture) return false;  // no GL context: logged by the target
        _sharedRenderTexture->retain();
        _sharedRenderTexture->setKeepMatrix(true);
        _sharedRenderTexture->setAutoDraw(false);
        const Size winSize = Director::getInstance()->getWinSize();
        const Viewport screen = renderer->screenViewport();
        _sharedRenderTexture->setVirtualViewport(
            Vec2(0.f, 0.f), Rect(0.f, 0.f, winSize.width, winSize.height),
            Rect(0.f, 0.f, static_cast<float>(screen.width), static_cast<float>(screen.height)));
    }
    if (!_helperNode) {
        _helperNode = HitDetectHelperNode::create(Vec2(0.f, 0.f));
        _helperNode->retain();
    } else {
        _helperNode->reset();
    }

    _sharedRenderTexture->beginWithClear(0.f, 0.f, 0.f, 0.f);

    Sprite* picture = sprite->getBatchNode() ? standAloneCopy(sprite) : sprite;

    const Vec2 position = picture->getPosition();
    const Vec2 anchor = picture->getAnchorPoint();
    const float rotation = picture->getRotation();
    const float skewX = picture->getSkewX();
    const float skewY = picture->getSkewY();

    picture->setAnchorPoint(Vec2(0.f, 0.f));
    picture->setPosition(Vec2(-point.x, -point.y));
    picture->setRotation(0.f);
    picture->setSkewX(0.f);
    picture->setSkewY(0.f);

    _helperNode->setGlobalZOrder(highestGlobalZ(picture));
    const AffineTransform current = AffineTransform::identity();
    picture->visit(*renderer, current, 0);
    _helperNode->visit(*renderer, current, 0);

    picture->setAnchorPoint(anchor);
    picture->setPosition(position);
    picture->setRotation(rotation);
    picture->setSkewX(skewX);
    picture->setSkewY(skewY);

    _sharedRenderTexture->end();
    renderer->render();

    for (unsigned i = 0; i < 4; ++i) {
        if (_helperNode->getPixelValue(i) != 0) return true;
    }
    return false;
}
