// A GL texture made from a decoded picture or left blank for drawing into (render textures).
#pragma once

#include "engine/base/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Image.h"

#include <cstdint>
#include <string>

namespace eng {

class Texture2D : public Ref {
public:
    // A texture holding `image` (premultiplied on upload unless it is opaque), or null with one log line
    // when the picture is empty or GL refuses it. Autoreleased. Main thread, GL context current.
    static Texture2D* createWithImage(const Image& image, const std::string& name = {});
    // A blank RGBA texture of the given pixel size (render targets), or null. Autoreleased.
    static Texture2D* createBlank(int pixelWidth, int pixelHeight);
    ~Texture2D() override;

    // GL texture name (0 never happens for a created texture).
    uint32_t getName() const { return m_name; }
    // False once the GL context the texture was made in is gone.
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
    // The file or label the texture was made from (diagnostics).
    const std::string& getDescription() const { return m_description; }

    // Smooth (linear) or blocky (nearest) sampling; linear by default.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();

private:
    Texture2D() = default;
    bool upload(int width, int height, const uint8_t* pixels);

    uint32_t m_name = 0;
    uint64_t m_contextGeneration = 0;
    int m_pixelsWide = 0;
    int m_pixelsHigh = 0;
    Size m_contentSize;
    bool m_premultiplied = true;
    std::string m_description;
};

}  // namespace eng
