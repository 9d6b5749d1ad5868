// A GL texture made from a decoded picture (uploaded at once when a GL context exists, else when first
// drawn, so that sizes are known without one) or left blank for drawing into (render textures).
#pragma once

#include "engine/base/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Texture2D : public Ref {
public:
    // A picture's pixels as a texture takes them: premultiplied unless opaque.
    struct Pixels {
        Image image;
        bool opaque = false;  // every texel's alpha is 255
    };
    // What createWithImage does to a picture before it makes the texture (the opacity scan and the
    // premultiplication), so that it can be done off the main thread. Any thread.
    static Pixels preparePixels(Image image);
    // createWithImage of pixels already prepared. Main thread; needs no GL context.
    static Texture2D* createWithPixels(Pixels pixels, const std::string& name = {});
    // A texture of `image` (its pixels are taken over: pass it moved to spare a copy), premultiplied
    // unless it is opaque or already premultiplied; the pixels go to GL now when a context exists, else
    // on the first prepare(). Null with one log line when the picture is empty or larger than 16384
    // pixels a side. Autoreleased. Main thread; needs no GL context.
    static Texture2D* createWithImage(Image image, const std::string& name = {});
    // A blank RGBA texture of the given pixel size (render targets), or null with one log line.
    // Autoreleased. Main thread, GL context current.
    static Texture2D* createBlank(int pixelWidth, int pixelHeight);
    ~Texture2D() override;

    // Uploads the pixels if that is still to be done; answers whether the texture can be drawn in the
    // current GL context. A failed upload is logged once. Main thread.
    bool prepare();
    // GL texture name; 0 before prepare() succeeded.
    uint32_t getName() const { return m_name; }
    // True when uploaded in the GL context that is current now.
    bool isValid() const;
    int getPixelsWide() const { return m_pixelsWide; }
    int getPixelsHigh() const { return m_pixelsHigh; }
    // Size in points: pixels divided by the director's content scale factor at creation.
    Size getContentSize() const { return m_contentSize; }
    Size getContentSizeInPixels() const {
        return {static_cast<float>(m_pixelsWide), static_cast<float>(m_pixelsHigh)};
    }
    // True when red, green and blue are premultiplied by alpha (every texture made here).
    bool hasPremultipliedAlpha() const { return m_premultiplied; }
    // True when every texel is opaque (a JPEG, or a picture whose alpha is 255 throughout): drawn
    // untinted and unfaded it covers what is below, so it needs no blending.
    bool isOpaque() const { return m_opaque; }
    // The file or label the texture was made from (diagnostics).
    const std::string& getDescription() const { return m_description; }

    // Smooth (linear) or blocky (nearest) sampling; linear by default.
    void setAntiAliasTexParameters() { setFilter(true); }
    void setAliasTexParameters() { setFilter(false); }

private:
    Texture2D() = default;
    bool upload(const uint8_t* pixels);
    void applyFilter();
    void setFilter(bool linear);

    uint32_t m_name = 0;
    uint64_t m_contextGeneration = 0;
    int m_pixelsWide = 0;
    int m_pixelsHigh = 0;
    Size m_contentSize;
    bool m_premultiplied = true;
    bool m_opaque = false;
    bool m_linear = true;
    bool m_uploadFailed = false;
    std::vector<uint8_t> m_pending;  // pixels waiting for the first prepare()
    std::string m_description;
};

}  // namespace eng
