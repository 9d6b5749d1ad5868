// Textures by file name, loaded once and shared. Main thread, GL context current.
#pragma once

#include "engine/render/PicturePrefetch.h"
#include "engine/render/Texture2D.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class TextureCache {
public:
    static TextureCache* getInstance();

    // The texture of a PNG or JPEG file found through the search paths, loaded on first use. A missing
    // or broken file gives one log line naming it and null (it is tried again on the next call).
    Texture2D* addImage(const std::string& filename);
    // Reads the files (found through the search paths) now and decodes them on a few background threads,
    // so that addImage of each later takes a finished picture. Files missing or unreadable now are left to
    // addImage, which names them. Replaces an earlier prefetch; what is never asked for is dropped with the
    // unused textures.
    void prefetch(const std::vector<std::string>& filenames);
    // Blocks until every prefetched picture not yet asked for is decoded.
    void waitForPrefetch();
    // Registers a texture under `key` (retained), replacing any previous one.
    void addTexture(const std::string& key, Texture2D* texture);
    // The texture loaded for `filename` (or registered under that key), or null; loads nothing.
    Texture2D* getTextureForKey(const std::string& filename) const;
    void removeTextureForKey(const std::string& filename);
    // Drops the textures only the cache still holds, and the prefetched pictures not asked for.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t size() const { return m_textures.size(); }

private:
    TextureCache() = default;
    std::string keyFor(const std::string& filename) const;

    std::unordered_map<std::string, RefPtr<Texture2D>> m_textures;
    std::unique_ptr<PicturePrefetch> m_prefetch;
};

}  // namespace eng
