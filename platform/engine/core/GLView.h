// The window abstraction: frame size, design resolution and the conversion of frame points to design
// points; plus a headless view for tests. Main thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/core/Ref.h"

#include <functional>
#include <string>

namespace eng {

enum class ResolutionPolicy {
    EXACT_FIT,     // stretch both axes to the frame
    NO_BORDER,     // one scale, the larger: the frame is filled, parts of the design area are cut off
    SHOW_ALL,      // one scale, the smaller: the whole design area shows, with borders
    FIXED_HEIGHT,  // the design height spans the frame; the design width follows the aspect ratio
    FIXED_WIDTH,   // the design width spans the frame; the design height follows the aspect ratio
    UNKNOWN,
};

// Bits requested for the rendering surface.
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

class GLView : public Ref {
public:
    ~GLView() override = default;

    // Creates the app's window through the factory installed by the host (the headless view when none).
    // `frameRect` gives the frame size in pixels; `zoom` the desktop window zoom factor.
    static GLView* createWithRect(const std::string& viewName, const Rect& frameRect, float zoom = 1.f);
    using Factory = std::function<GLView*(const std::string& viewName, const Rect& frameRect, float zoom)>;
    static void setFactory(Factory factory);

    // Surface attributes the app asks for before any view exists.
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // ---- Window ---------------------------------------------------------------------------------
    virtual bool isOpenGLReady() { return true; }
    // Handles pending window and input events (feeds the event dispatcher); nothing here.
    virtual void pollEvents() {}
    // Presents the drawn frame; nothing here.
    virtual void swapBuffers() {}
    // Closes the window; windowShouldClose() answers true afterwards.
    virtual void end();
    virtual bool windowShouldClose() const { return m_shouldClose; }

    const std::string& getViewName() const { return m_viewName; }
    void setViewName(const std::string& name) { m_viewName = name; }
    float getFrameZoomFactor() const { return m_frameZoomFactor; }

    // ---- Resolution -----------------------------------------------------------------------------
    // Frame size in pixels; a set design resolution is recomputed.
    virtual void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return m_frameSize; }
    // FIXED_WIDTH: scale = frame width / design width for both axes, design height = ceil(frame height
    // / scale), so a 1080x1920 frame with a 640-wide design gives 640x1138. Non-positive sizes are
    // refused with a log line.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size (the frame size until a design resolution is set).
    const Size& getDesignResolutionSize() const { return m_designSize; }
    ResolutionPolicy getResolutionPolicy() const { return m_policy; }
    // The part of the design area on screen, in design units, and its bottom-left corner.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Frame pixels per design unit.
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // The design area in frame pixels (origin bottom left).
    const Rect& getViewPortRect() const { return m_viewPortRect; }
    // A frame point (pixels, origin top left, y down) to a design point (origin bottom left, y up).
    Vec2 convertFrameToDesign(const Vec2& framePoint) const;

protected:
    GLView() = default;
    void initView(const std::string& viewName, const Size& frameSize, float zoom);

private:
    void updateDesignResolution();

    std::string m_viewName;
    Size m_frameSize;
    Size m_requestedDesignSize;  // as set; FIXED_WIDTH/FIXED_HEIGHT recompute one side of m_designSize
    Size m_designSize;
    ResolutionPolicy m_policy = ResolutionPolicy::UNKNOWN;
    float m_scaleX = 1.f;
    float m_scaleY = 1.f;
    Rect m_viewPortRect;
    float m_frameZoomFactor = 1.f;
    bool m_shouldClose = false;
};

// A view without a window or drawing surface (tests, headless updates).
class HeadlessGLView : public GLView {
public:
    // Autoreleased.
    static HeadlessGLView* create(const std::string& viewName, const Size& frameSize, float zoom = 1.f);

protected:
    HeadlessGLView() = default;
};

}  // namespace eng
