// Decoded pictures in memory: PNG and JPEG decoding to RGBA8, PNG encoding (textures, screenshots).
#pragma once

#include "engine/base/Result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// An RGBA8 picture, rows top to bottom, 4 bytes per pixel, not premultiplied unless said so.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    // False for pictures that are opaque by nature (JPEG); lets the renderer skip premultiplication.
    bool hasAlpha = true;
    // True once red, green and blue are multiplied by alpha.
    bool premultiplied = false;

    bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
    const uint8_t* pixel(int x, int y) const {
        return pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
    }
    uint8_t* pixel(int x, int y) { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }

    // Multiplies red, green and blue by alpha in place.
    void premultiplyAlpha();
    // Mirrors the rows (GL reads framebuffers bottom row first).
    void flipVertically();
};

// Decodes PNG or JPEG bytes (recognised by their signature). When the bytes are not a picture we can
// read, the error names `name` and says why, and the same text goes to the engine log in one line.
// Any thread.
Result<Image> decodeImage(std::string_view bytes, const std::string& name);
// decodeImage without the log line (a background decode, whose failure is named by the caller). Any
// thread.
Result<Image> decodeImageQuietly(std::string_view bytes, const std::string& name);

// Reads a picture through the resource search paths; an error, with one log line, when it is missing
// or broken. Main thread (search paths).
Result<Image> loadImageFile(const std::string& filename);

// Encodes RGBA8 as PNG bytes; empty when the picture is empty. Any thread.
std::string encodePNG(const Image& image);

// Writes the picture as a PNG file; false with one log line on failure. Any thread.
bool writePNGFile(const Image& image, const std::string& path);

}  // namespace eng
