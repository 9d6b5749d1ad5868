// Sheet loading: property list -> frames with their texture rectangles, rotation and trim.
#include "engine/render/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/render/Plist.h"
#include "engine/render/TextureCache.h"
#include "engine/services/FileUtils.h"

#include <cmath>

namespace eng {

namespace {

// Turns a property-list sheet into named, retained frames that share one texture. Both loading
// overloads end in load(), which parses the sheet, settles the texture path, fetches the texture
// through TextureCache and checks each entry's geometry before storing it. Two maps hold the
// results: m_frames answers lookups by name, while m_framesOfSheet remembers which frame objects a
// sheet contributed. Unloading a sheet compares the two, so it can tell its own frames from later
// replacements.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
}

// A dot counts only inside the last path component: "ui/a.plist" becomes "ui/a.png", whereas in
// "v1.2/sheet" the last dot precedes the slash and the result is "v1.2/sheet.png".
std::string replaceExtension(const std::string& path, const std::string& extension) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + extension;
    return path.substr(0, dot) + extension;
}

// Succeeds only when the key holds a string of exactly `count` finite numbers; on failure `out`
// keeps its old content. Offsets and source sizes get no range check later, so this is where NaN
// and infinity are stopped.
bool numbersOf(const PlistValue& frame, const char* key, size_t count, std::vector<float>& out) {
    const PlistValue* value = frame.find(key);
    if (!value || value->type != PlistValue::Type::String) return false;
    auto numbers = parsePlistNumbers(value->string);
    if (!numbers || numbers->size() != count) return false;
    for (float n : *numbers) {
        if (!std::isfinite(n)) return false;
    }
    out = std::move(*numbers);
    return true;
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    return Engine::part<SpriteFrameCache>(EnginePart::SpriteFrames, [] { return new SpriteFrameCache(); });
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return load(plist, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return load(plist, &textureFile);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return m_framesOfSheet.count(plist) > 0;
}

bool SpriteFrameCache::load(const std::string& plist, const std::string* textureFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(plist);
    if (path.empty()) {
        engineLog("SpriteFrameCache: sheet %s not found", plist.c_str());
        return false;
    }
    const std::string xml = files->getDataFromFile(path);
    const Result<PlistValue> root = parsePlist(xml, plist);
    if (!root) return false;  // parsePlist named the file
    const PlistValue* frames = root->find("frames");
    if (!frames || frames->type != PlistValue::Type::Dict) {
        engineLog("SpriteFrameCache: sheet %s has no frames dictionary", plist.c_str());
        return false;
    }

    // An explicit texture wins, then the sheet's metadata, then the sheet's own name. Metadata
    // names are relative to the sheet as the caller spelled it: "ui/a.plist" naming "b.png" gives
    // "ui/b.png", which addImage() then resolves by itself.
    std::string texturePath;
    if (textureFile) {
        texturePath = *textureFile;
    } else if (const PlistValue* meta = root->find("metadata");
               meta && !meta->stringOf("textureFileName").empty()) {
        texturePath = directoryOf(plist) + meta->stringOf("textureFileName");
    } else {
        texturePath = replaceExtension(plist, ".png");
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        engineLog("SpriteFrameCache: sheet %s: its texture %s cannot be loaded", plist.c_str(),
                  texturePath.c_str());
        return false;
    }

    const float textureW = static_cast<float>(texture->getPixelsWide());
    const float textureH = static_cast<float>(texture->getPixelsHigh());
    // Created only after the early returns above, because the mere presence of this entry makes
    // isSpriteFramesWithFileLoaded() answer true. That holds even if the loop below skips every
    // frame.
    std::vector<std::pair<std::string, RefPtr<SpriteFrame>>>& added = m_framesOfSheet[plist];
    size_t skipped = 0;
    std::string firstSkipped;
    for (const auto& [name, frame] : frames->dict) {
        std::vector<float> rect, offset{0.f, 0.f}, source;
        const bool rotated = frame.boolOf("rotated");
        bool ok = frame.type == PlistValue::Type::Dict && numbersOf(frame, "frame", 4, rect);
        if (ok && frame.find("offset")) ok = numbersOf(frame, "offset", 2, offset);
        if (ok && frame.find("sourceSize")) ok = numbersOf(frame, "sourceSize", 2, source);
        if (ok) {
            // The stored rectangle, turned when rotated, must lie inside the texture.
            const float storedW = rotated ? rect[3] : rect[2];
            const float storedH = rotated ? rect[2] : rect[3];
            // A rotated frame shown as 40x100 is stored as 100x40, so at x = 200 it needs a
            // texture at least 300 pixels wide. Touching the edge is allowed; an empty width or
            // height is not.
            ok = rect[0] >= 0 && rect[1] >= 0 && rect[2] > 0 && rect[3] > 0 &&
                 rect[0] + storedW <= textureW && rect[1] + storedH <= textureH;
        }
        if (!ok) {
            // The count is tested before it grows, so only the first bad name is kept; the others
            // just add to the total in the summary line.
            if (skipped++ == 0) firstSkipped = name;
            continue;
        }
        // Without a sourceSize the picture counts as untrimmed. The rectangle's size is used
        // unswapped, since it is already the size as shown.
        const Size original = source.size() == 2 ? Size(source[0], source[1]) : Size(rect[2], rect[3]);
        SpriteFrame* sf = SpriteFrame::create(texture, Rect(rect[0], rect[1], rect[2], rect[3]), rotated,
                                              Vec2(offset[0], offset[1]), original);
        // Both maps hold the same object, which lets removeSpriteFramesFromFile() later compare by
        // identity rather than by name.
        m_frames[name] = sf;
        added.emplace_back(name, sf);
    }
    if (skipped > 0) {
        engineLog("SpriteFrameCache: sheet %s: %zu frames with bad geometry skipped (first: %s)",
                  plist.c_str(), skipped, firstSkipped.c_str());
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) {
        ENG_ASSERT_LOG();
        return;
    }
    // The name is not recorded under any sheet.
    m_frames[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    SpriteFrame* frame = findSpriteFrame(name);
    if (!frame) engineLog("SpriteFrameCache: no frame named %s", name.c_str());
    return frame;
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    // A frame that came from a sheet is still referenced by that sheet's list, so the object can
    // outlive its name here until the sheet is removed.
    m_frames.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = m_framesOfSheet.find(plist);
    if (it == m_framesOfSheet.end()) return;
    // A name a later sheet (or addSpriteFrame) took over keeps its new frame.
    for (const auto& [name, frame] : it->second) {
        // If sheets A and B both define "hero" and B was loaded last, removing A finds B's frame
        // under that name and leaves it alone.
        if (auto cached = m_frames.find(name); cached != m_frames.end() && cached->second == frame)
            m_frames.erase(cached);
    }
    m_framesOfSheet.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    m_frames.clear();
    m_framesOfSheet.clear();
}

}  // namespace eng
