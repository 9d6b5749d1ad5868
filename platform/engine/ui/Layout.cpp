// Layout: background drawing and scissor clipping.
#include "engine/ui/Layout.h"

#include "engine/render/Renderer.h"
#include "engine/ui/DrawHelpers.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng::ui {
namespace {

// Draws a panel's background and brackets its children with two queued commands that set and
// restore the GL scissor. visit computes the panel's world rectangle while the queue is being
// filled; beginClip turns it into pixels only when the command runs. Nested panels share
// clipStack: each beginClip pushes its rectangle cut to the enclosing one, and endClip pops it and
// restores the one before. Begin and end must therefore run in pairs and in nesting order.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Scissor rectangles of the clipping panels being drawn, innermost last (render execution only).
std::vector<PixelRect>& clipStack() {
    static std::vector<PixelRect> stack;
    return stack;
}

// `world` (design units) in pixels of the current target, through the renderer's projection and view port.
PixelRect toPixels(const Renderer& renderer, const Rect& world) {
    const Mat4& p = renderer.getProjection();
    const Viewport& vp = renderer.getViewport();
    // Projects to the range -1 to 1, then maps it to the view port. With scale 2/960, offset -1
    // and a view port 1920 wide at 0, x = 480 projects to 0 and lands on pixel 960.
    auto px = [&](float x) { return vp.x + (p.m[0] * x + p.m[12] + 1.f) * 0.5f * vp.width; };
    auto py = [&](float y) { return vp.y + (p.m[5] * y + p.m[13] + 1.f) * 0.5f * vp.height; };
    // Taking the minimum and maximum keeps the edges in order even if the projection mirrors an
    // axis.
    const float x0 = std::min(px(world.getMinX()), px(world.getMaxX()));
    const float x1 = std::max(px(world.getMinX()), px(world.getMaxX()));
    const float y0 = std::min(py(world.getMinY()), py(world.getMaxY()));
    const float y1 = std::max(py(world.getMinY()), py(world.getMaxY()));
    PixelRect r;
    // The clamp keeps the value within int range before the cast. Low edges round down and high
    // edges round up, so partly covered pixels stay visible: 10.4 to 20.2 gives x = 10 and width
    // 21 - 10 = 11.
    r.x = static_cast<int>(std::floor(std::clamp(x0, -1e7f, 1e7f)));
    r.y = static_cast<int>(std::floor(std::clamp(y0, -1e7f, 1e7f)));
    r.width = std::max(0, static_cast<int>(std::ceil(std::clamp(x1, -1e7f, 1e7f))) - r.x);
    r.height = std::max(0, static_cast<int>(std::ceil(std::clamp(y1, -1e7f, 1e7f))) - r.y);
    return r;
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width);
    const int y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not overlap give a size of zero rather than a negative one, which
    // glScissor rejects. Spans 0 to 100 and 150 to 200 give x0 = 150, x1 = 100 and width 0.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void beginClip(Renderer& renderer, const Rect& world) {
    // Quads batched before the panel must be drawn under the old scissor state, so they go out
    // before it changes.
    renderer.flush();
    PixelRect rect = toPixels(renderer, world);
    if (!clipStack().empty()) rect = intersect(rect, clipStack().back());
    clipStack().push_back(rect);
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x, rect.y, rect.width, rect.height);
}

void endClip(Renderer& renderer) {
    // The panel's own batched quads must be drawn while its scissor is still set.
    renderer.flush();
    if (!clipStack().empty()) clipStack().pop_back();
    if (clipStack().empty()) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        const PixelRect& rect = clipStack().back();
        glScissor(rect.x, rect.y, rect.width, rect.height);
    }
}

}  // namespace

Layout* Layout::create() {
    return initAutoreleased(new Layout(), &Layout::init);
}

void Layout::setBackgroundColor(const Color4B& color) {
    m_backgroundColor = color;
}

void Layout::setBackgroundImage(const ImageSource& source) {
    m_backgroundSource = source;
    m_backgroundImage = createSprite(source);
}

void Layout::removeBackgroundImage() {
    m_backgroundSource = {};
    m_backgroundImage.reset();
}

void Layout::visit(RenderQueue& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) {
    if (!m_clipping || !isVisible()) {
        Widget::visit(renderer, parentToWorld, parentFlags);
        return;
    }
    const Size& size = getContentSize();
    const Rect world =
        (parentToWorld * getNodeToParentTransform()).applyToRect(Rect(0, 0, size.width, size.height));
    // The clip is set while the renderer executes the queue: its projection and view port are then known.
    renderer.addCustomCommand(getGlobalZOrder(), [world] { beginClip(*Renderer::getInstance(), world); });
    Widget::visit(renderer, parentToWorld, parentFlags);
    // Queued at the same global z-order as the begin command, so that the two enclose what the
    // visit between them queued at that order.
    renderer.addCustomCommand(getGlobalZOrder(), [] { endClip(*Renderer::getInstance()); });
}

void Layout::draw(RenderQueue& renderer, const AffineTransform& nodeToWorld, uint32_t) {
    const Size& size = getContentSize();
    if (m_backgroundColor) {
        // The fill is queued before the picture, so it lies beneath it.
        detail::queueSolidRect(renderer, nodeToWorld, Rect(0, 0, size.width, size.height), *m_backgroundColor,
                               getDisplayedOpacity(), getGlobalZOrder());
    }
    if (m_backgroundImage) {
        detail::queueStretchedSprite(renderer, *m_backgroundImage, nodeToWorld, size, 1.f,
                                     getDisplayedColor(), getDisplayedOpacity(), getGlobalZOrder());
    }
}

}  // namespace eng::ui
