// The director's frame renderer over GL: clears the screen, visits the scene into the render queue,
// adds the frame-statistics overlay when the director shows it and executes the queue (the director
// then presents the frame through its view).
// Main thread, GL context current.
#pragma once

#include "engine/core/Director.h"
#include "engine/render/RenderTypes.h"

#include <chrono>

namespace eng {

class Label;

class GLFrameRenderer : public FrameRenderer {
public:
    // The process's frame renderer.
    static GLFrameRenderer* getInstance();
    // Makes it the director's frame renderer.
    static void install();

    // Draws `scene` (may be null: a cleared frame) into the back buffer.
    void renderFrame(Node* scene) override;
    void drawFrame(Node* scene);
    // Empties the texture cache of the textures no node holds (they load again when asked for).
    void releaseUnusedResources() override;

    // Colour the screen is cleared to before each frame (opaque black by default).
    void setClearColor(const Color4F& color) { m_clearColor = color; }
    const Color4F& getClearColor() const { return m_clearColor; }

    // Frames drawn so far.
    uint64_t getFramesDrawn() const { return m_framesDrawn; }

    ~GLFrameRenderer() override;

private:
    GLFrameRenderer() = default;
    void queueStats();

    Color4F m_clearColor{0.f, 0.f, 0.f, 1.f};
    uint64_t m_framesDrawn = 0;
    Label* m_statsLabel = nullptr;  // retained
    std::chrono::steady_clock::time_point m_lastFrame{};
    double m_smoothedFrameSeconds = 0.0;
};

}  // namespace eng
