// The headless view, in-memory pictures and frame read-back shared by the render tests.
#include "RenderTestSupport.h"

#include "engine/core/GLView.h"
#include "engine/render/GLFrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <ostream>

namespace tovo::test {

using namespace eng;

// Supplies the render tests with pictures in memory, converts them to and from file bytes with
// stb, and brings the director up and down around each GL test. Pictures are four-channel Images
// throughout; writePicture turns one into a PNG file in the fixture's temporary directory, from
// where the engine can load it by path.
Image splitImage(int width, int height, Color4B left, Color4B right) {
    Image image = solidImage(width, height, left);
    for (int y = 0; y < height; ++y) {
        // An odd middle column goes to the right: at width 5, columns 2 to 4 take that colour.
        for (int x = width / 2; x < width; ++x) setPixel(image, x, y, right);
    }
    return image;
}

Image decodeWithStb(const std::string& bytes) {
    Image image;
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb deliver RGBA whatever the source holds, so the copy below uses 4 and
    // not `channels`.
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    // Undecodable bytes give back a default Image.
    if (!data) return image;
    image.width = w;
    image.height = h;
    image.pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return image;
}

std::string encodeJpeg(const Image& image, int quality) {
    std::string out;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            // stb hands over the file in pieces, so each call has to append.
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<size_t>(size));
        },
        &out, image.width, image.height, 4, image.pixels.data(), quality);
    return out;
}

void GLTest::SetUp() {
    // A fatal failure here makes gtest skip the test body, but TearDown still runs.
    ASSERT_TRUE(setUpDirectorForGL()) << "no headless GL context";
    GLFrameRenderer::getInstance()->setClearColor(Color4F{0.f, 0.f, 0.f, 1.f});
}

void GLTest::TearDown() { tearDownDirectorForGL(); }

std::string GLTest::writePicture(const std::string& name, const Image& image) {
    return m_dir.write(name, encodePNG(image));
}

}  // namespace tovo::test
