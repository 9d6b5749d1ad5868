// GL texture creation and sampling parameters.
#include "engine/render/Texture2D.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/GLContext.h"

#include <GLES2/gl2.h>

namespace eng {

namespace {

Size pointsFor(int width, int height) {
    float scale = Director::getInstance()->getContentScaleFactor();
    if (!(scale > 0.f)) scale = 1.f;
    return {static_cast<float>(width) / scale, static_cast<float>(height) / scale};
}

}  // namespace

Texture2D* Texture2D::createWithImage(const Image& image, const std::string& name) {
    if (image.empty()) {
        engineLog("Texture2D: no picture to make a texture of %s", name.c_str());
        return nullptr;
    }
    auto* texture = new Texture2D();
    texture->m_description = name;
    bool ok;
    if (image.hasAlpha && !image.premultiplied) {
        Image premultiplied = image;
        premultiplied.premultiplyAlpha();
        ok = texture->upload(image.width, image.height, premultiplied.pixels.data());
    } else {
        ok = texture->upload(image.width, image.height, image.pixels.data());
    }
    if (!ok) {
        engineLog("Texture2D: GL refused the %dx%d texture %s", image.width, image.height, name.c_str());
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createBlank(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        engineLog("Texture2D: invalid render target size %dx%d", pixelWidth, pixelHeight);
        return nullptr;
    }
    auto* texture = new Texture2D();
    texture->m_description = "render target";
    if (!texture->upload(pixelWidth, pixelHeight, nullptr)) {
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

bool Texture2D::upload(int width, int height, const uint8_t* pixels) {
    if (!glcontext::isAlive()) return false;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize) return false;

    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return false;
    }
    m_name = name;
    m_contextGeneration = glcontext::generation();
    m_pixelsWide = width;
    m_pixelsHigh = height;
    m_contentSize = pointsFor(width, height);
    return true;
}

void Texture2D::setAntiAliasTexParameters() {
    if (!isValid()) return;
    glBindTexture(GL_TEXTURE_2D, m_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Texture2D::setAliasTexParameters() {
    if (!isValid()) return;
    glBindTexture(GL_TEXTURE_2D, m_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace eng
