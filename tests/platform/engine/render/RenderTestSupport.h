// Shared fixture of the render tests: one headless GL view per process (Mesa's software renderer),
// pictures made in memory, frames drawn and read back.
#pragma once

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/render/Image.h"
#include "engine/render/window/SDLGLView.h"
#include "tests/support/GLTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace tovo::test {

inline constexpr eng::Color4B kRed{255, 0, 0, 255};
inline constexpr eng::Color4B kGreen{0, 255, 0, 255};
inline constexpr eng::Color4B kBlue{0, 0, 255, 255};
inline constexpr eng::Color4B kWhite{255, 255, 255, 255};
inline constexpr eng::Color4B kBlack{0, 0, 0, 255};
inline constexpr eng::Color4B kClear{0, 0, 0, 0};

// A picture whose left half is `left` and right half `right`.
eng::Image splitImage(int width, int height, eng::Color4B left, eng::Color4B right);
// An independent decoder's view of PNG bytes (stb_image), rows top to bottom.
eng::Image decodeWithStb(const std::string& bytes);
// JPEG bytes of a picture at the given quality (stb_image_write).
std::string encodeJpeg(const eng::Image& image, int quality);

// Sets the director up with the headless view at the 640x1136 design resolution, the GL frame
// renderer and a content scale factor of 1; TearDown resets the director.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Draws `root` as the whole frame (through the frame renderer) and reads the frame back.
    eng::Image drawFrame(eng::Node* root) { return drawAndReadFrame(root); }
    // The pixel at design point (x, y) (origin bottom left) of a frame read back.
    static eng::Color4B at(const eng::Image& frame, int x, int y) { return pixelAt(frame, x, y); }
    // Writes a picture as PNG below the temporary directory and returns its path.
    std::string writePicture(const std::string& name, const eng::Image& image);

    TempDir m_dir;
};

}  // namespace tovo::test
