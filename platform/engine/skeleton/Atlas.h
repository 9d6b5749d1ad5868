// Texture atlas description: page images and the named regions cut from them (docs/skeleton-format.md).
// Parsing is pure text work (no textures are loaded), so it runs anywhere; any thread may parse.
#pragma once

#include "engine/base/Result.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng::skel {

// One page image of the atlas, by file name relative to the atlas file's folder.
struct AtlasPage {
    std::string name;
    int width = 0;  // declared pixel size; texture coordinates are computed from it
    int height = 0;
    bool linearFilter = true;
};

// A named rectangle of a page. `width` and `height` are the picture's upright size in texture pixels;
// a rotated region is stored turned by a quarter turn counter-clockwise, so it covers `height` x `width`
// pixels of the page from (x, y) (y counted down from the page's top row).
struct AtlasRegion {
    std::string name;
    int page = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool rotated = false;
    // Page-relative bounds of the stored rectangle (v = 0 at the top row).
    float u = 0.f, v = 0.f, u2 = 0.f, v2 = 0.f;
};

class Atlas {
public:
    std::vector<AtlasPage> pages;
    std::vector<std::unique_ptr<AtlasRegion>> regions;  // stable addresses: attachments point at them

    const AtlasRegion* findRegion(std::string_view name) const;
    // Adds a region (called by the parser); answers false when the name is taken.
    bool addRegion(std::unique_ptr<AtlasRegion> region);

private:
    std::unordered_map<std::string_view, const AtlasRegion*> m_byName;
};

// Parses atlas text. Never reads past `text`; refuses malformed input with an error that says what was
// wrong and on which line.
Result<std::shared_ptr<Atlas>> parseAtlas(std::string_view text);

}  // namespace eng::skel
