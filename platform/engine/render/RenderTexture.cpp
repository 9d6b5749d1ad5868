// Off-screen targets: a texture-backed framebuffer, drawn into through a renderer group.
#include "engine/render/RenderTexture.h"

#include "engine/base/Log.h"
#include "engine/render/GLContext.h"
#include "engine/render/Renderer.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <memory>

namespace eng {

// Draws nodes into a texture through a framebuffer and shows the result with a sprite. Setting up
// needs a live GL context. begin and end draw nothing themselves: they open and close a group in
// the renderer's queue, and what is queued between them reaches the target when that group is
// executed. newImage queues a read in such a group and renders at once, while visit can wrap the
// node's children in one. Calls of begin and end must come in pairs.
RenderTexture* RenderTexture::create(int pixelWidth, int pixelHeight) {
    return initAutoreleased(new RenderTexture(), &RenderTexture::initWithSize, pixelWidth, pixelHeight);
}

bool RenderTexture::initWithSize(int pixelWidth, int pixelHeight) {
    if (!Node::init()) return false;
    if (pixelWidth <= 0 || pixelHeight <= 0 || !glcontext::isAlive()) {
        engineLog("RenderTexture: cannot make a %dx%d target%s", pixelWidth, pixelHeight,
                  glcontext::isAlive() ? "" : " without a GL context");
        return false;
    }
    Texture2D* texture = Texture2D::createBlank(pixelWidth, pixelHeight);
    if (!texture) return false;
    // The current binding is remembered and put back below, on success and failure alike, so that
    // later drawing does not land in this target.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        // A new target starts out transparent, so the sprite shows nothing before the first
        // drawing.
        glClearColor(0.f, 0.f, 0.f, 0.f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &fbo);
        engineLog("RenderTexture: %dx%d framebuffer incomplete (0x%x)", pixelWidth, pixelHeight, status);
        return false;
    }
    // The calls above went to GL directly, so the state the renderer remembers may no longer
    // match.
    Renderer::getInstance()->invalidateStateCache();
    m_framebuffer = fbo;
    m_contextGeneration = glcontext::generation();
    m_texture = texture;
    m_pixelsWide = pixelWidth;
    m_pixelsHigh = pixelHeight;
    m_sprite = Sprite::createWithTexture(texture);
    // The framebuffer holds its bottom row first, so the sprite is flipped to show the picture
    // upright.
    m_sprite->setFlippedY(true);
    m_sprite->setAnchorPoint(Vec2::ZERO);
    setContentSize(m_sprite->getContentSize());
    return true;
}

RenderTexture::~RenderTexture() {
    // After a context loss the same number may name another framebuffer in the new context, so it
    // is deleted only in the context that made it.
    if (isUsable()) glDeleteFramebuffers(1, &m_framebuffer);
}

bool RenderTexture::isUsable() const {
    return m_framebuffer != 0 && glcontext::isAlive() && m_contextGeneration == glcontext::generation();
}

void RenderTexture::setClearColor(const Color4F& color) {
    m_clearColor = color;
    m_hasClearColor = true;
}

void RenderTexture::setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport) {
    // Written as a negated "all positive" test so that NaN sizes are refused too. targetViewport
    // divides by the sizes of `fullRect`.
    if (!(fullRect.size.width > 0 && fullRect.size.height > 0 && fullViewport.size.width > 0 &&
          fullViewport.size.height > 0)) {
        engineLog("RenderTexture: virtual view port needs positive sizes; ignored");
        return;
    }
    m_virtualViewport = true;
    m_rtBegin = rtBegin;
    m_fullRect = fullRect;
    m_fullViewport = fullViewport;
}

Viewport RenderTexture::targetViewport() const {
    if (!m_virtualViewport) return {0, 0, m_pixelsWide, m_pixelsHigh};
    // The screen's view port, shifted so that the screen pixel under `rtBegin` is the target's (0, 0).
    const float ratioX = m_fullViewport.size.width / m_fullRect.size.width;
    const float ratioY = m_fullViewport.size.height / m_fullRect.size.height;
    // With a full rectangle 100 units wide from 0 and a view port 200 pixels wide, the ratio is 2.
    // An `rtBegin` x of 30 then gives -60, which puts unit 30 at the target's left edge.
    return {static_cast<int>(std::lround(-(m_rtBegin.x - m_fullRect.origin.x) * ratioX)),
            static_cast<int>(std::lround(-(m_rtBegin.y - m_fullRect.origin.y) * ratioY)),
            static_cast<int>(std::lround(m_fullViewport.size.width)),
            static_cast<int>(std::lround(m_fullViewport.size.height))};
}

void RenderTexture::begin() {
    beginGroup(false, {});
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    beginGroup(true, Color4F{r, g, b, a});
}

void RenderTexture::beginGroup(bool clear, Color4F color) {
    if (m_begun) {
        engineLog("RenderTexture: begin() twice without end(); ignored");
        return;
    }
    m_begun = true;
    Renderer* renderer = Renderer::getInstance();
    struct Saved {
        uint32_t framebuffer = 0;
        Viewport viewport;
        Mat4 projection;
    };
    // Shared by both closures: the opening one fills it when the group is executed and the closing
    // one reads it afterwards, long after this call has returned.
    auto saved = std::make_shared<Saved>();
    RefPtr<RenderTexture> self(this);  // the target outlives its queued group
    // View port, matrix choice and scale are fixed at the time of begin, so later changes to the
    // node do not affect a group already queued.
    const Viewport viewport = targetViewport();
    const bool keep = m_keepMatrix;
    const float perPixel = pointsPerPixel();
    renderer->pushGroup(getGlobalZOrder(), [self, saved, renderer, clear, color, viewport, keep, perPixel] {
        // Checked on execution because the context may go after queueing. Answering false also
        // skips the end action, which is right here since nothing has been changed yet.
        if (!self->isUsable()) {
            engineLog("RenderTexture: target of a GL context that is gone; not drawn");
            return false;
        }
        saved->framebuffer = renderer->getFramebuffer();
        saved->viewport = renderer->getViewport();
        saved->projection = renderer->getProjection();
        renderer->bindFramebuffer(self->m_framebuffer);
        renderer->setViewport(viewport);
        // Maps the target in points with (0, 0) at the lower left: 200 pixels at 0.5 points each
        // span 100. Otherwise the projection in force stays.
        if (!keep) {
            renderer->setProjection(Mat4::ortho(0.f, static_cast<float>(self->m_pixelsWide) * perPixel, 0.f,
                                                static_cast<float>(self->m_pixelsHigh) * perPixel));
        }
        if (clear) {
            glClearColor(color.r, color.g, color.b, color.a);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        return true;
    });
    m_endAction = [saved, renderer] {
        renderer->bindFramebuffer(saved->framebuffer);
        renderer->setViewport(saved->viewport);
        renderer->setProjection(saved->projection);
    };
}

void RenderTexture::end() {
    if (!m_begun) {
        engineLog("RenderTexture: end() without begin(); ignored");
        return;
    }
    m_begun = false;
    Renderer::getInstance()->popGroup(std::move(m_endAction));
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    m_endAction = nullptr;
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // Queues an empty group whose opening does the clearing, so the target changes only when the
    // renderer gets there.
    beginWithClear(r, g, b, a);
    end();
}

Image RenderTexture::newImage() {
    Image image;
    if (m_begun) {
        engineLog("RenderTexture: newImage() between begin() and end(); nothing read");
        return image;
    }
    Renderer* renderer = Renderer::getInstance();
    begin();
    const int w = m_pixelsWide, h = m_pixelsHigh;
    // Capturing `image` by reference works only because render() below runs this before the
    // function returns.
    renderer->addCustomCommand(getGlobalZOrder(), [&image, w, h] {
        image.width = w;
        image.height = h;
        image.premultiplied = true;
        image.pixels.resize(static_cast<size_t>(w) * h * 4);
        // Rows of 4-byte pixels are multiples of 4 long, so this alignment adds no padding and the
        // buffer size above fits exactly.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    });
    end();
    renderer->render();
    // Still empty if the group was skipped for an unusable target. glReadPixels delivers the
    // bottom row first, while Image keeps the top row first.
    if (!image.empty()) image.flipVertically();
    return image;
}

bool RenderTexture::saveToFile(const std::string& path) {
    const Image image = newImage();
    if (image.empty()) {
        engineLog("RenderTexture: nothing to save to %s", path.c_str());
        return false;
    }
    return writePNGFile(image, path);
}

void RenderTexture::visit(RenderQueue& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) {
    if (!isVisible()) return;
    const AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
    if (m_autoDraw && !getChildren().empty()) {
        if (m_hasClearColor) {
            beginWithClear(m_clearColor.r, m_clearColor.g, m_clearColor.b, m_clearColor.a);
        } else {
            begin();
        }
        // Children start from the identity, so their positions count from the target's corner and
        // not from where this node stands in the scene; only the sprite uses `toWorld`.
        for (Node* child : getChildren()) child->visit(renderer, AffineTransform::identity(), parentFlags);
        end();
    }
    // Runs even when no group was queued, and then shows what the texture already holds.
    m_sprite->visit(renderer, toWorld, parentFlags);
}

}  // namespace eng
