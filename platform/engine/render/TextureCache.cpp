// The shared texture cache, keyed by the full path a file name resolves to.
#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/services/FileUtils.h"

namespace eng {

// Loads a picture on first request and hands out the shared texture, which the map keeps alive by
// holding a reference. Loaded files are stored under their resolved path, while addTexture() uses
// the caller's key as it stands; lookups therefore try the given name first and the resolved path
// second. A failed load stores nothing, so a later call starts afresh.
TextureCache* TextureCache::getInstance() {
    return Engine::part<TextureCache>(EnginePart::Textures, [] { return new TextureCache(); });
}

std::string TextureCache::keyFor(const std::string& filename) const {
    if (m_textures.count(filename)) return filename;
    std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    return path.empty() ? filename : path;
}

Texture2D* TextureCache::addImage(const std::string& filename) {
    if (filename.empty()) {
        engineLog("TextureCache: empty picture file name");
        return nullptr;
    }
    // A literal match spares the path search and lets a texture registered under this name take
    // precedence over a file.
    if (auto it = m_textures.find(filename); it != m_textures.end()) {
        return it->second.get();
    }
    const std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    if (path.empty()) {
        engineLog("TextureCache: picture %s not found", filename.c_str());
        return nullptr;
    }
    // Different spellings that resolve to one path meet here and share a single texture.
    if (auto it = m_textures.find(path); it != m_textures.end()) {
        return it->second.get();
    }
    const std::string bytes = FileUtils::getInstance()->getDataFromFile(path);
    if (bytes.empty()) {
        engineLog("TextureCache: picture %s is empty or unreadable", filename.c_str());
        return nullptr;
    }
    Result<Image> image = decodeImage(bytes, filename);
    if (!image) return nullptr;  // decodeImage named the file
    Texture2D* texture = Texture2D::createWithImage(std::move(*image), filename);
    if (!texture) return nullptr;
    m_textures[path] = texture;
    return texture;
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (!texture) {
        ENG_ASSERT_LOG();
        return;
    }
    m_textures[key] = texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& filename) const {
    auto it = m_textures.find(filename);
    if (it == m_textures.end()) it = m_textures.find(keyFor(filename));
    return it == m_textures.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& filename) {
    // The resolved path is tried only when nothing was stored under the literal name, so one call
    // removes at most one entry.
    if (m_textures.erase(filename) == 0) m_textures.erase(keyFor(filename));
}

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of one is the map's own reference. A texture that a SpriteFrame still holds has
        // a higher count and stays.
        if (it->second->getReferenceCount() == 1) {
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    // Textures held elsewhere live on, but the cache no longer knows them: the next addImage() for
    // such a file decodes it again into a second texture.
    m_textures.clear();
}

}  // namespace eng
