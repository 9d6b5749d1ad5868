// Pixel-exact hit test of pictures: the picture is drawn shifted so that the touched point falls on a
// one-pixel off-screen target, and that pixel is read back. Main thread only (inside touch dispatch,
// between frames); it drives the GL context directly.
#pragma once

#include "engine/base/Math.h"
#include "engine/core/Node.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

#include <cstdint>

class HitDetectHelper {
public:
    // Reads one pixel of the framebuffer current when its render command executes.
    class HitDetectHelperNode : public eng::Node {
    public:
        // A node reading at `point` (framebuffer pixels); autoreleased, null when set-up fails.
        static HitDetectHelperNode* create(const eng::Vec2& point);
        ~HitDetectHelperNode() override;

        using eng::Node::init;
        // Stores the pixel point, resets the read values, then runs the node's own set-up.
        bool init(const eng::Vec2& point);
        // Pixel read = false and the four pixel bytes = 0.
        void reset();
        // Reads the RGBA pixel at the pixel point (coordinates truncated) from the current framebuffer;
        // pixel read = true.
        void readPixel();
        // Pixel byte i: 0 red, 1 green, 2 blue, 3 alpha (0 for i above 3).
        uint8_t getPixelValue(unsigned int i) const;

        // Queues the pixel read at the node's global z-order; the transform is not used.
        void draw(eng::RenderQueue& renderer, const eng::AffineTransform& transform, uint32_t flags) override;

        virtual bool getPixelRead() const;
        virtual void setPixelRead(bool pixelRead);
        virtual eng::Vec2 getPixelPoint() const;
        virtual void setPixelPoint(const eng::Vec2& point);

    protected:
        HitDetectHelperNode();

    private:
        eng::CustomCommand m_renderCommand;
        uint8_t m_pixel[4];
        bool m_pixelRead;
        eng::Vec2 m_pixelPoint;
    };

    // True when `sprite` leaves any colour or alpha on the pixel under `point`: the touched position as
    // an offset from the picture's lower-left corner in the picture's scaled units (its own coordinates
    // times its scale). The picture's rotation and skews are ignored and restored. Null answers false.
    static bool hitTest(eng::Sprite* sprite, const eng::Vec2& point);

    // Created on first use, one reference each, kept for the life of the process.
    static eng::RenderTexture* _sharedRenderTexture;
    static HitDetectHelperNode* _helperNode;
};
