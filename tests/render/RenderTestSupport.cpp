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

namespace eng {
// Supplies render tests with a headless GL view, generated or decoded pictures, and pixels read
// back from a drawn frame. The view is created on first use and shared, while the GLTest fixture
// resets the Director around each test and binds the same view again. A test passes a node to
// drawFrame and checks single pixels of the returned image with at, which counts y upwards from
// the image's last row.
void PrintTo(const Color4B& color, std::ostream* out) {
    *out << "rgba(" << int(color.r) << ", " << int(color.g) << ", " << int(color.b) << ", " << int(color.a)
         << ")";
}
}  // namespace eng

namespace tovo::test {

using namespace eng;

SDLGLView* headlessView() {
    // Runs once per process: a failed creation is remembered as null and not tried again.
    static SDLGLView* view = [] {
        ::setenv("LP_NUM_THREADS", "2", 0);
        SDLGLView* v = SDLGLView::createHeadless("render-tests", Size(640.f, 1136.f));
        // A reference of its own keeps the view alive for the static pointer when other holders
        // release theirs.
        if (v) v->retain();
        return v;
    }();
    return view;
}

Image solidImage(int width, int height, Color4B color) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.pixel(x, y);
            p[0] = color.r;
            p[1] = color.g;
            p[2] = color.b;
            p[3] = color.a;
        }
    }
    return image;
}

Image splitImage(int width, int height, Color4B left, Color4B right) {
    Image image = solidImage(width, height, left);
    for (int y = 0; y < height; ++y) {
        // Integer division gives the odd column to the right side: at width 5, columns 0 and 1 are
        // left, 2 to 4 right.
        for (int x = width / 2; x < width; ++x) {
            uint8_t* p = image.pixel(x, y);
            p[0] = right.r;
            p[1] = right.g;
            p[2] = right.b;
            p[3] = right.a;
        }
    }
    return image;
}

Image decodeWithStb(const std::string& bytes) {
    Image image;
    int w = 0, h = 0, channels = 0;
    // The final 4 forces RGBA output whatever the file holds. Undecodable bytes yield an image
    // without pixels.
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &w, &h, &channels, 4);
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
            // stb hands over the file in several chunks, so each is appended.
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<size_t>(size));
        },
        &out, image.width, image.height, 4, image.pixels.data(), quality);
    return out;
}

void GLTest::SetUp() {
    SDLGLView* view = headlessView();
    ASSERT_NE(view, nullptr) << "no headless GL context";
    Director* director = Director::getInstance();
    director->reset();
    // Design size equals the view's created size, so one design unit covers one pixel.
    view->setDesignResolutionSize(640.f, 1136.f, ResolutionPolicy::FIXED_WIDTH);
    director->setOpenGLView(view);
    director->setContentScaleFactor(1.f);
    GLFrameRenderer::install();
    GLFrameRenderer::getInstance()->setClearColor(Color4F{0.f, 0.f, 0.f, 1.f});
}

void GLTest::TearDown() {
    // Drops commands queued but never drawn, which would otherwise wait for the next test.
    Renderer::getInstance()->discardQueue();
    Director::getInstance()->reset();
}

Image GLTest::drawFrame(Node* root) {
    GLFrameRenderer::getInstance()->drawFrame(root);
    return screenshot::readFramebuffer(Renderer::getInstance()->screenViewport());
}

Color4B GLTest::at(const Image& frame, int x, int y) {
    // A point outside the frame gives an odd marker colour, so a comparison fails instead of
    // reading past the pixels.
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return Color4B{1, 2, 3, 4};
    // Flips y: in a frame 1136 high, y 0 reads row 1135 and y 1135 reads row 0.
    const uint8_t* p = frame.pixel(x, frame.height - 1 - y);
    return {p[0], p[1], p[2], p[3]};
}

std::string GLTest::writePicture(const std::string& name, const Image& image) {
    return m_dir.write(name, encodePNG(image));
}

}  // namespace tovo::test
