// GL texture creation, deferred upload and sampling parameters.
#include "engine/render/Texture2D.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/GLContext.h"

#include <GLES2/gl2.h>

namespace eng {

namespace {

constexpr int kMaxDimension = 16384;

// A refusal past the size check (out of memory) shows as a GL error. WebGL is the exception: there each
// glGetError is a round trip that waits for the upload itself to finish, and a context that runs out of
// memory is lost instead.
#ifdef __EMSCRIPTEN__
constexpr bool kChecksErrors = false;
#else
constexpr bool kChecksErrors = true;
#endif

Size pointsFor(int width, int height) {
    float scale = Director::getInstance()->getContentScaleFactor();
    // The negated test also catches NaN, which falls back to 1 like zero and negative factors.
    // With a factor of 2, a 200x100 picture measures 100x50 points.
    if (!(scale > 0.f)) scale = 1.f;
    return {static_cast<float>(width) / scale, static_cast<float>(height) / scale};
}

// True when every pixel's alpha is 255 (stops at the first that is not: most pictures with alpha have a
// transparent corner).
bool allPixelsOpaque(const Image& image) {
    const size_t size = image.pixels.size();
    for (size_t alpha = 3; alpha < size; alpha += 4) {
        if (image.pixels[alpha] != 255) return false;
    }
    return true;
}

bool usableImage(const Image& image) {
    return !image.empty() && image.width <= kMaxDimension && image.height <= kMaxDimension &&
           image.pixels.size() == static_cast<size_t>(image.width) * image.height * 4;
}

}  // namespace

Texture2D::Pixels Texture2D::preparePixels(Image image) {
    Pixels prepared;
    // A picture that is no use is left as it is, for createWithPixels to refuse.
    if (usableImage(image)) {
        prepared.opaque = !image.hasAlpha || allPixelsOpaque(image);
        if (image.hasAlpha) image.premultiplyAlpha();
    }
    prepared.image = std::move(image);
    return prepared;
}

Texture2D* Texture2D::createWithImage(Image image, const std::string& name) {
    return createWithPixels(preparePixels(std::move(image)), name);
}

Texture2D* Texture2D::createWithPixels(Pixels pixels, const std::string& name) {
    Image& image = pixels.image;
    if (!usableImage(image)) {
        engineLog("Texture2D: no usable picture to make a texture of %s", name.c_str());
        return nullptr;
    }
    auto* texture = new Texture2D();
    texture->m_description = name;
    texture->m_pixelsWide = image.width;
    texture->m_pixelsHigh = image.height;
    texture->m_contentSize = pointsFor(image.width, image.height);
    texture->m_opaque = pixels.opaque;
    texture->m_pending = std::move(image.pixels);
    // With a context at hand the pixels go to GL now: the upload proceeds while the scene is still being
    // built, instead of holding up its first frame.
    if (glcontext::isAlive()) texture->prepare();
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createBlank(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > kMaxDimension || pixelHeight > kMaxDimension) {
        engineLog("Texture2D: invalid render target size %dx%d", pixelWidth, pixelHeight);
        return nullptr;
    }
    auto* texture = new Texture2D();
    texture->m_description = "render target";
    texture->m_pixelsWide = pixelWidth;
    texture->m_pixelsHigh = pixelHeight;
    texture->m_contentSize = pointsFor(pixelWidth, pixelHeight);
    // A null pointer makes GL reserve storage of this size without copying any pixels into it.
    if (!texture->upload(nullptr)) {
        engineLog("Texture2D: GL refused a %dx%d render target", pixelWidth, pixelHeight);
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

Texture2D::~Texture2D() {
    // A texture of a context that is gone has no name left to delete.
    if (isValid()) glDeleteTextures(1, &m_name);
}

bool Texture2D::isValid() const {
    return m_name != 0 && glcontext::isAlive() && m_contextGeneration == glcontext::generation();
}

bool Texture2D::prepare() {
    if (isValid()) return true;
    // A failure is remembered, so later draws neither retry nor log again. A missing context is
    // not recorded as a failure, and the upload can still happen once one exists.
    if (m_uploadFailed || !glcontext::isAlive()) return false;
    // A name from an earlier context cannot be restored: its pixels were released after that
    // upload, and a blank texture never had any.
    if (m_name != 0) {
        if (!m_uploadFailed)
            engineLog("Texture2D: %s belongs to a GL context that is gone", m_description.c_str());
        m_uploadFailed = true;
        return false;
    }
    if (m_pending.empty() || !upload(m_pending.data())) {
        engineLog("Texture2D: GL refused the %dx%d texture %s", m_pixelsWide, m_pixelsHigh,
                  m_description.c_str());
        m_uploadFailed = true;
        return false;
    }
    // Swapping with a temporary gives the memory back; clear() would keep the capacity allocated.
    std::vector<uint8_t>().swap(m_pending);
    return true;
}

bool Texture2D::upload(const uint8_t* pixels) {
    if (!glcontext::isAlive()) return false;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (m_pixelsWide > maxSize || m_pixelsHigh > maxSize) return false;

    if (kChecksErrors) {
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_pixelsWide, m_pixelsHigh, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    m_name = name;
    m_contextGeneration = glcontext::generation();
    applyFilter();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    if (kChecksErrors && glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        m_name = 0;
        return false;
    }
    return true;
}

// Acts on whichever texture is bound, so the caller must bind the right one first.
void Texture2D::applyFilter() {
    const GLint filter = m_linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

void Texture2D::setFilter(bool linear) {
    m_linear = linear;
    if (!isValid()) return;  // applied at upload
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, m_name);
    applyFilter();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

}  // namespace eng
