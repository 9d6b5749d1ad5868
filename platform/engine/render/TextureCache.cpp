// The shared texture cache, keyed by the full path a file name resolves to.
#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/services/FileUtils.h"

#include <algorithm>

namespace eng {

namespace {

// The prefetch's threads: the browser's pool has four workers, and nothing else needs one at launch.
constexpr int kPrefetchThreads = 3;

}  // namespace

TextureCache* TextureCache::getInstance() {
    return Engine::part<TextureCache>(EnginePart::Textures, [] { return new TextureCache(); });
}

// A name that is itself a key wins over the search paths. One that resolves to no file comes back
// unchanged, so the caller's lookup simply misses.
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
    // Tried before the path is resolved, so a texture registered through addTexture is found under
    // its literal key even when no such file exists.
    if (auto it = m_textures.find(filename); it != m_textures.end()) {
        return it->second.get();
    }
    const std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    if (path.empty()) {
        engineLog("TextureCache: picture %s not found", filename.c_str());
        return nullptr;
    }
    // Different names can resolve to one path; the second name gets the texture already loaded for
    // the first.
    if (auto it = m_textures.find(path); it != m_textures.end()) {
        return it->second.get();
    }
    if (m_prefetch) {
        // The path must be the same key prefetch() stored. When take() answers false, the file is
        // read and decoded here instead.
        if (Texture2D::Pixels pixels; m_prefetch->take(path, pixels)) {
            Texture2D* texture = Texture2D::createWithPixels(std::move(pixels), filename);
            // Stored under the resolved path, while `filename` only labels the texture. The map's
            // reference keeps it alive once its autorelease is carried out.
            if (texture) m_textures[path] = texture;
            return texture;
        }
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

void TextureCache::prefetch(const std::vector<std::string>& filenames) {
    // The earlier prefetch goes first, even when the new list turns out to need no decoding.
    m_prefetch.reset();
    std::vector<PicturePrefetch::Source> sources;
    FileUtils* files = FileUtils::getInstance();
    for (const std::string& filename : filenames) {
        const std::string path = files->fullPathForFilename(filename);
        // Two names for one file give a single source, so it is read and decoded once.
        const bool listed = std::any_of(sources.begin(), sources.end(),
                                        [&](const PicturePrefetch::Source& s) { return s.key == path; });
        if (path.empty() || listed || m_textures.count(path)) continue;
        // Quietly: a file that cannot be read now is named by addImage when it is asked for.
        Result<std::string> bytes = FileUtils::readWholeFile(path);
        if (bytes && !bytes->empty()) sources.push_back({path, std::move(*bytes)});
    }
    if (!sources.empty())
        m_prefetch = std::make_unique<PicturePrefetch>(std::move(sources), kPrefetchThreads);
}

void TextureCache::waitForPrefetch() {
    if (m_prefetch) m_prefetch->waitForAll();
}

// The key is used as given, never resolved, so it takes precedence over a file of that name in
// addImage.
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
    // At most one entry goes: with both "a.png" and its full path as keys, the first call erases
    // "a.png" and a second erases the path.
    if (m_textures.erase(filename) == 0) m_textures.erase(keyFor(filename));
}

void TextureCache::removeUnusedTextures() {
    m_prefetch.reset();
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of 1 is the map's own reference. erase() returns the next entry, so only the
        // other branch advances.
        if (it->second->getReferenceCount() == 1) {
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Prefetched pictures are not textures yet: they belong to no GL context, and stay for a new one.
void TextureCache::removeAllTextures() {
    // Textures retained elsewhere live on, but a later addImage of the same file makes a second
    // one.
    m_textures.clear();
}

}  // namespace eng
