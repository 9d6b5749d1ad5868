// RenderTexture: an off-screen drawing target of a pixel size. Drawing queued between begin() and end()
// goes into it when the renderer executes; Renderer::render() right after end() draws synchronously.
// The node shows the target's picture when visited.
#pragma once

#include "engine/core/Node.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

#include <functional>
#include <string>

namespace eng {

class RenderTexture : public Node {
public:
    // Autoreleased; null with one log line when the size is not positive or GL cannot make the target.
    // Main thread, GL context current.
    static RenderTexture* create(int pixelWidth, int pixelHeight);
    ~RenderTexture() override;

    // ---- Drawing into the target -------------------------------------------------------------
    // Starts the target's group in the renderer's queue (at the node's global z): commands queued until
    // end() draw into it. Pairs must not interleave with other groups.
    void begin();
    // The same, clearing the target to the colour first (components 0..1).
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Queues a clear of the whole target.
    void clear(float r, float g, float b, float a);

    // Keep the projection in force when the target starts (instead of one over the target's own
    // size in points).
    void setKeepMatrix(bool keep) { m_keepMatrix = keep; }
    bool isKeepMatrix() const { return m_keepMatrix; }
    // When on, visiting the node first draws its children into the target (cleared to the clear
    // colour when one is set). Off by default.
    void setAutoDraw(bool autoDraw) { m_autoDraw = autoDraw; }
    bool isAutoDraw() const { return m_autoDraw; }
    void setClearColor(const Color4F& color);
    // Makes the target a window onto part of the screen: its lower-left corner sits at `rtBegin` (a
    // screen position in points), `fullRect` is the whole screen in points and `fullViewport` the whole
    // screen's view port in pixels. Drawing with the screen's projection (setKeepMatrix(true)) then
    // lands in the target as it would on those screen pixels.
    void setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport);
    bool hasVirtualViewport() const { return m_virtualViewport; }
    // The GL view port a begin() uses, in the target's pixels.
    Viewport targetViewport() const;

    // ---- The result ---------------------------------------------------------------------------
    Texture2D* getTexture() const { return m_texture.get(); }
    // The sprite that shows the target (flipped, since GL fills it bottom row first).
    Sprite* getSprite() const { return m_sprite.get(); }
    int getPixelsWide() const { return m_pixelsWide; }
    int getPixelsHigh() const { return m_pixelsHigh; }
    // Executes the renderer's queue and reads the target back (rows top to bottom, premultiplied).
    Image newImage();
    // newImage() written as a PNG file; false with one log line on failure.
    bool saveToFile(const std::string& path);

    void visit(RenderQueue& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) override;

protected:
    RenderTexture() = default;

private:
    bool initWithSize(int pixelWidth, int pixelHeight);
    bool isUsable() const;
    void beginGroup(bool clear, Color4F color);

    RefPtr<Texture2D> m_texture;
    RefPtr<Sprite> m_sprite;
    uint32_t m_framebuffer = 0;
    uint64_t m_contextGeneration = 0;
    int m_pixelsWide = 0;
    int m_pixelsHigh = 0;
    bool m_keepMatrix = false;
    bool m_autoDraw = false;
    bool m_hasClearColor = false;
    Color4F m_clearColor{0.f, 0.f, 0.f, 0.f};
    bool m_virtualViewport = false;
    Vec2 m_rtBegin;
    Rect m_fullRect;
    Rect m_fullViewport;
    bool m_begun = false;
    std::function<void()> m_endAction;  // restores what begin() changed
};

}  // namespace eng
