// Sprite frames by name, loaded from ".plist" sheets (docs/sprite-sheets.md). Main thread, GL context
// current while loading.
#pragma once

#include "engine/render/SpriteFrame.h"

#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Loads every frame of a sheet; its texture is the sheet's textureFileName (beside the sheet) or,
    // without one, the sheet's name with ".png" in place of ".plist". A frame name already known is
    // replaced. A missing or broken sheet or texture gives one log line naming the file, adds nothing
    // and answers false; frames with bad geometry are skipped with one log line for the sheet.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same with the texture given.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    // Registers one frame (retained) under `name`.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // The frame of `name`, or null with one log line.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // The same without the log line.
    SpriteFrame* findSpriteFrame(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames a sheet added; a name whose frame was since replaced keeps the replacement.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    size_t size() const { return m_frames.size(); }

private:
    SpriteFrameCache() = default;
    bool load(const std::string& plist, const std::string* textureFile);

    std::unordered_map<std::string, RefPtr<SpriteFrame>> m_frames;
    // The frames each sheet added, by name: removing the sheet erases a name only while it still holds
    // that frame (held here, so an address cannot come back as another frame).
    std::unordered_map<std::string, std::vector<std::pair<std::string, RefPtr<SpriteFrame>>>> m_framesOfSheet;
};

}  // namespace eng
