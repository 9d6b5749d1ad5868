// What the page's tests ask of the running scene: where a named node or a skeleton's hit area is, as
// fractions of the canvas (origin top left), so that a test taps what a player would tap, wherever the
// layout put it.
#include <emscripten/emscripten.h>

#include <optional>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Node.h"
#include "engine/ui/Text.h"
#include "host/SceneQuery.h"

namespace {

// The last answer: x, y as fractions of the canvas.
float g_point[2] = {0.f, 0.f};
std::string g_text;

float* toCanvas(const eng::Vec2& design) {
    eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
    if (view == nullptr) return nullptr;
    const eng::Rect& port = view->getViewPortRect();
    const eng::Size frame = view->getFrameSize();
    const float frameX = port.origin.x + design.x * view->getScaleX();
    const float frameY = frame.height - (port.origin.y + design.y * view->getScaleY());
    g_point[0] = frameX / frame.width;
    g_point[1] = frameY / frame.height;
    return g_point;
}

}  // namespace

// NAME as the desktop's scripts write it (a final '*' matches any ending); `area` non-zero for a hit
// area; `tag` -1 for any; (fx, fy) the point of a node's box as fractions of its size from its bottom
// left (its centre: 0.5, 0.5). Answers the address of two floats, or 0 when nothing of that name is shown.
extern "C" EMSCRIPTEN_KEEPALIVE float* tovo_web_locate(const char* name, int area, int tag, float fx,
                                                       float fy) {
    eng::Node* scene = eng::host::visibleScene();
    if (scene == nullptr || name == nullptr) return nullptr;
    const std::optional<int> wantedTag = tag >= 0 ? std::optional<int>(tag) : std::nullopt;
    const std::optional<eng::Vec2> design = area != 0
                                                ? eng::host::findAreaPoint(scene, name)
                                                : eng::host::findNodePoint(scene, name, fx, fy, wantedTag);
    if (!design) return nullptr;
    return toCanvas(*design);
}

// A design point (origin bottom left) as fractions of the canvas, for targets without a name.
extern "C" EMSCRIPTEN_KEEPALIVE float* tovo_web_design_point(float x, float y) {
    return toCanvas({x, y});
}

// The string of the text widget NAME below the shown scene; empty when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tovo_web_text(const char* name) {
    eng::Node* scene = eng::host::visibleScene();
    auto* text = scene != nullptr && name != nullptr
                     ? dynamic_cast<eng::ui::Text*>(scene->findDescendantByName(name))
                     : nullptr;
    g_text = text != nullptr ? text->getString() : std::string();
    return g_text.c_str();
}

// Frames the director has run since launch (the frame benchmark's count).
extern "C" EMSCRIPTEN_KEEPALIVE double tovo_web_frames() {
    return static_cast<double>(eng::Director::getInstance()->getTotalFrames());
}
