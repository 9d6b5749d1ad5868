// Frame drawing for the director and the statistics overlay.
#include "engine/render/GLFrameRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/GLContext.h"
#include "engine/render/Label.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

#include <GLES2/gl2.h>

#include <cstdio>

namespace eng {

// Draws a frame in two phases: visiting the scene and the statistics label fills the queue, and
// the render call near the end of `drawFrame` executes it. Without a live GL context `drawFrame`
// returns before any GL call, and the frame count stays as it is. The statistics label is made on
// the first frame that shows it, then reused with new text until the renderer is destroyed.
GLFrameRenderer* GLFrameRenderer::getInstance() {
    return Engine::part<GLFrameRenderer>(EnginePart::FrameRenderer, [] { return new GLFrameRenderer(); });
}

void GLFrameRenderer::install() {
    Director::getInstance()->setFrameRenderer(getInstance());
}

GLFrameRenderer::~GLFrameRenderer() {
    if (m_statsLabel) m_statsLabel->release();
}

void GLFrameRenderer::releaseUnusedResources() {
    if (Engine::isMade(EnginePart::Textures)) TextureCache::getInstance()->removeUnusedTextures();
}

void GLFrameRenderer::drawFrame(Node* scene) {
    if (!glcontext::isAlive()) return;
    Renderer* renderer = Renderer::getInstance();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // glClear respects the scissor rectangle, so one left enabled would limit the clear to part of
    // the screen.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(m_clearColor.r, m_clearColor.g, m_clearColor.b, m_clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT);
    if (scene) scene->visit(*renderer, AffineTransform::identity(), 0);
    if (Director::getInstance()->isDisplayStats()) queueStats();
    renderer->render();
    ++m_framesDrawn;
}

void GLFrameRenderer::renderFrame(Node* scene) {
    drawFrame(scene);
}

void GLFrameRenderer::queueStats() {
    // Frame time: the director's clock step in virtual time, the wall clock between drawn frames else.
    const auto now = std::chrono::steady_clock::now();
    // Also serves the first measured frame in real time, when there is no earlier time stamp to
    // subtract.
    double seconds = Director::getInstance()->getDeltaTime();
    if (Director::getInstance()->getClockMode() == ClockMode::Real &&
        m_lastFrame.time_since_epoch().count() != 0) {
        seconds = std::chrono::duration<double>(now - m_lastFrame).count();
    }
    m_lastFrame = now;
    // The first sample is taken whole, later ones weigh a tenth: 0.020 after 0.010 gives 0.011.
    m_smoothedFrameSeconds =
        m_smoothedFrameSeconds <= 0.0 ? seconds : m_smoothedFrameSeconds * 0.9 + seconds * 0.1;

    if (!m_statsLabel) {
        m_statsLabel = Label::createWithTTF("", kDefaultFontFile, 14.f);
        if (!m_statsLabel) return;
        // Balanced by the release in the destructor.
        m_statsLabel->retain();
        m_statsLabel->setAnchorPoint(Vec2::ZERO);
        m_statsLabel->setTextColor(Color4B{255, 255, 255, 255});
        m_statsLabel->setGlobalZOrder(1e9f);
    }
    // This frame's queue has not run yet, so the counts shown are from an earlier render.
    const Renderer::Stats& last = Renderer::getInstance()->getLastStats();
    char text[96];
    std::snprintf(text, sizeof text, "%.1f fps  %u draws  %u vertices",
                  m_smoothedFrameSeconds > 0.0 ? 1.0 / m_smoothedFrameSeconds : 0.0, last.drawCalls,
                  last.vertices);
    m_statsLabel->setString(text);
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    m_statsLabel->setPosition(origin + Vec2(4.f, 4.f));
    m_statsLabel->visit(*Renderer::getInstance(), AffineTransform::identity(), 0);
}

}  // namespace eng
