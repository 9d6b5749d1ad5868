// Design resolution math shared by every view, and the headless view.
#include "engine/core/GLView.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

GLView::Factory& factory() {
    // Allocated on first use and never deleted, so it is ready for static initialisers in other
    // files and still valid during exit.
    static GLView::Factory* f = new GLView::Factory();
    return *f;
}

GLContextAttrs g_contextAttrs;

// Rounds up, forgiving float noise just above a whole number (1136.00001 stays 1136).
float ceilDesign(double value) {
    // 1137.78 becomes 1138, while 1136.0005 drops below 1136 after the subtraction and comes back
    // as 1136.
    return static_cast<float>(std::ceil(value - 1e-3));
}

}  // namespace

GLView* GLView::createWithRect(const std::string& viewName, const Rect& frameRect, float zoom) {
    // An empty factory tests false and goes straight to the headless view, without the log line.
    if (factory()) {
        if (GLView* view = factory()(viewName, frameRect, zoom)) return view;
        engineLog("GLView: the window factory failed; using a headless view");
    }
    return HeadlessGLView::create(viewName, frameRect.size, zoom);
}

void GLView::setFactory(Factory f) {
    factory() = std::move(f);
}
void GLView::setGLContextAttrs(const GLContextAttrs& attrs) {
    g_contextAttrs = attrs;
}
GLContextAttrs GLView::getGLContextAttrs() {
    return g_contextAttrs;
}

void GLView::initView(const std::string& viewName, const Size& frameSize, float zoom) {
    m_viewName = viewName;
    // A zero, negative or NaN zoom fails the comparison and becomes 1.
    m_frameZoomFactor = zoom > 0.f ? zoom : 1.f;
    setFrameSize(frameSize.width, frameSize.height);
}

void GLView::end() {
    m_shouldClose = true;
}

void GLView::setFrameSize(float width, float height) {
    m_frameSize = Size(width, height);
    updateDesignResolution();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // Written as a negated test so that NaN is refused as well. A refused call leaves the earlier
    // resolution and policy in force.
    if (!(width > 0.f && height > 0.f) || policy == ResolutionPolicy::UNKNOWN) {
        engineLog("GLView: design resolution %gx%g refused", static_cast<double>(width),
                  static_cast<double>(height));
        return;
    }
    // The request is kept apart from the result, so a later setFrameSize starts from these numbers
    // and not from a side already rounded up.
    m_requestedDesignSize = Size(width, height);
    m_policy = policy;
    updateDesignResolution();
}

void GLView::updateDesignResolution() {
    const double frameW = m_frameSize.width;
    const double frameH = m_frameSize.height;
    // Without a policy or a frame area, design units equal pixels. Returning here also keeps the
    // scales from becoming zero, since other methods divide by them.
    if (m_policy == ResolutionPolicy::UNKNOWN || !(frameW > 0.0 && frameH > 0.0)) {
        m_designSize = m_frameSize;
        m_scaleX = m_scaleY = 1.f;
        m_viewPortRect = Rect(Vec2::ZERO, m_frameSize);
        return;
    }
    double designW = m_requestedDesignSize.width;
    double designH = m_requestedDesignSize.height;
    double sx = frameW / designW;
    double sy = frameH / designH;
    switch (m_policy) {
        case ResolutionPolicy::NO_BORDER:
            // A 1080x1920 frame with a 640x960 design has ratios 1.6875 and 2. Scale 2 makes the
            // area 1280 wide, so originX below becomes -100. SHOW_ALL would take 1.6875, giving a
            // height of 1620 and originY 150.
            sx = sy = std::max(sx, sy);
            break;
        case ResolutionPolicy::SHOW_ALL:
            sx = sy = std::min(sx, sy);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            sx = sy;
            designW = ceilDesign(frameW / sx);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            sy = sx;
            designH = ceilDesign(frameH / sy);
            break;
        case ResolutionPolicy::EXACT_FIT:
        case ResolutionPolicy::UNKNOWN:
            break;
    }
    m_designSize = Size(static_cast<float>(designW), static_cast<float>(designH));
    m_scaleX = static_cast<float>(sx);
    m_scaleY = static_cast<float>(sy);
    const double viewW = designW * sx;
    const double viewH = designH * sy;
    // SHOW_ALL and NO_BORDER centre the design area. The fixed policies round one side up, so the area
    // overhangs the frame by less than a unit: keep it at the frame's origin, where frame (0, bottom)
    // is design (0, 0).
    const bool fixed =
        m_policy == ResolutionPolicy::FIXED_WIDTH || m_policy == ResolutionPolicy::FIXED_HEIGHT;
    const double originX = fixed ? 0.0 : (frameW - viewW) / 2;
    const double originY = fixed ? 0.0 : (frameH - viewH) / 2;
    m_viewPortRect = Rect(static_cast<float>(originX), static_cast<float>(originY), static_cast<float>(viewW),
                          static_cast<float>(viewH));
}

Size GLView::getVisibleSize() const {
    if (m_policy == ResolutionPolicy::NO_BORDER)
        return Size(m_frameSize.width / m_scaleX, m_frameSize.height / m_scaleY);
    return m_designSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (m_policy == ResolutionPolicy::NO_BORDER) {
        // Half the overhang in pixels, turned into design units: in the 1280-wide case above,
        // (1280 - 1080) / 2 / 2 = 50 units are cut off at the left.
        return Vec2((m_designSize.width * m_scaleX - m_frameSize.width) / 2.f / m_scaleX,
                    (m_designSize.height * m_scaleY - m_frameSize.height) / 2.f / m_scaleY);
    }
    return Vec2::ZERO;
}

Vec2 GLView::convertFrameToDesign(const Vec2& framePoint) const {
    // The flip comes first because the viewport origin is measured from the bottom. With viewport
    // x -100 and scale 2, the frame's bottom-left corner maps to (50, 0), which is the visible
    // origin.
    const float yUp = m_frameSize.height - framePoint.y;
    return Vec2((framePoint.x - m_viewPortRect.origin.x) / m_scaleX,
                (yUp - m_viewPortRect.origin.y) / m_scaleY);
}

HeadlessGLView* HeadlessGLView::create(const std::string& viewName, const Size& frameSize, float zoom) {
    auto* view = new HeadlessGLView();
    view->initView(viewName, frameSize, zoom);
    view->autorelease();
    return view;
}

}  // namespace eng
