// Frame read-back and PNG screenshots.
#include "engine/render/Screenshot.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLFrameRenderer.h"
#include "engine/render/Renderer.h"

#include <GLES2/gl2.h>

#include <cmath>

namespace eng::screenshot {

// Reads whichever framebuffer is bound, so the caller binds the right one first, as captureFrame()
// does.
Image readFramebuffer(const Viewport& area) {
    Image image;
    if (!glcontext::isAlive() || area.width <= 0 || area.height <= 0) return image;
    image.width = area.width;
    image.height = area.height;
    image.pixels.resize(static_cast<size_t>(area.width) * area.height * 4);
    // RGBA rows are a multiple of 4 bytes long, so this alignment adds no padding and the buffer
    // fits exactly. With an alignment of 8, a row 3 pixels wide would take 16 bytes instead of 12
    // and the read would overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(area.x, area.y, area.width, area.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // GL delivers the bottom row first.
    image.flipVertically();
    return image;
}

Image captureFrame() {
    if (!glcontext::isAlive()) {
        engineLog("screenshot: no GL context");
        return {};
    }
    Director* director = Director::getInstance();
    GLFrameRenderer::getInstance()->drawFrame(director->getRunningScene());
    Viewport area{0, 0, 0, 0};
    if (GLView* view = director->getOpenGLView()) {
        const Size frame = view->getFrameSize();
        // A zoom factor of zero or less counts as 1. A 960 x 640 frame at zoom 0.5 is read as 480
        // x 320 pixels.
        const float zoom = view->getFrameZoomFactor() > 0.f ? view->getFrameZoomFactor() : 1.f;
        area.width = static_cast<int>(std::lround(frame.width * zoom));
        area.height = static_cast<int>(std::lround(frame.height * zoom));
    } else {
        area = Renderer::getInstance()->screenViewport();
    }
    // Drawing may leave another framebuffer bound, and the read takes its pixels from the bound
    // one.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return readFramebuffer(area);
}

bool saveFrame(const std::string& path) {
    const Image image = captureFrame();
    if (image.empty()) {
        engineLog("screenshot: nothing captured for %s", path.c_str());
        return false;
    }
    return writePNGFile(image, path);
}

}  // namespace eng::screenshot
