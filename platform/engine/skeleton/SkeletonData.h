// The immutable data of a loaded skeleton: bones, slots, skins with attachments, events and animations.
// One SkeletonData is shared by every Skeleton made from it. Built by the JSON loader; read-only after.
#pragma once

#include "engine/base/Math.h"
#include "engine/skeleton/Atlas.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng::skel {

class Animation;
class Bone;

// A bone's setup pose, relative to its parent. Offsets are already multiplied by the load scale.
struct BoneData {
    std::string name;
    int index = 0;
    int parent = -1;  // index of the parent bone; -1 only for the root (index 0)
    float x = 0.f;
    float y = 0.f;
    float rotation = 0.f;  // degrees, counter-clockwise
    float scaleX = 1.f;
    float scaleY = 1.f;
};

// A slot's setup: the bone it rides on, its tint and the attachment it shows (empty: none).
struct SlotData {
    std::string name;
    int index = 0;
    int bone = 0;
    Color4F color;
    std::string attachmentName;
};

// A named event with its default values (keys may override each value).
struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0.f;
    std::string stringValue;
};

// One keyed event of an animation, as reported to listeners.
struct SkeletonEvent {
    const EventData* data = nullptr;
    const std::string* animationName = nullptr;
    float time = 0.f;  // seconds into the animation
    int intValue = 0;
    float floatValue = 0.f;
    std::string stringValue;

    const std::string& getName() const { return data->name; }
    const std::string& getAnimationName() const { return *animationName; }
    int getIntValue() const { return intValue; }
    float getFloatValue() const { return floatValue; }
    const std::string& getStringValue() const { return stringValue; }
    float getTime() const { return time; }
};

// ---- Attachments ---------------------------------------------------------------------------------

enum class AttachmentType { Region, BoundingBox };

class Attachment {
public:
    virtual ~Attachment() = default;
    const std::string& getName() const { return m_name; }
    AttachmentType getType() const { return m_type; }

protected:
    Attachment(std::string name, AttachmentType type) : m_name(std::move(name)), m_type(type) {}

private:
    std::string m_name;
    AttachmentType m_type;
};

// A picture from the atlas placed in its bone's space. Sizes and offsets include the load scale.
class RegionAttachment : public Attachment {
public:
    RegionAttachment(std::string name, const AtlasRegion& region)
        : Attachment(std::move(name), AttachmentType::Region), m_region(&region) {}

    float x = 0.f;
    float y = 0.f;
    float rotation = 0.f;  // degrees, counter-clockwise
    float scaleX = 1.f;
    float scaleY = 1.f;
    float width = 0.f;
    float height = 0.f;
    Color4F color;

    const AtlasRegion& getRegion() const { return *m_region; }
    float getX() const { return x; }
    float getY() const { return y; }
    float getRotation() const { return rotation; }
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }
    float getWidth() const { return width; }
    float getHeight() const { return height; }

    // Computes the corner offsets and texture coordinates from the fields; the loader calls it once.
    void updateGeometry();

    // The four corners in the skeleton's coordinates, 8 floats: bottom left, top left, top right, bottom
    // right (x, y each).
    void computeWorldVertices(const Bone& bone, float* out8) const;
    // Texture coordinates of the same corners (u, v each; v = 0 is the page's top row).
    const float* getUVs() const { return m_uvs; }

private:
    const AtlasRegion* m_region;
    float m_offsets[8] = {};
    float m_uvs[8] = {};
};

// A polygon in its bone's space, used for hit areas. `vertices` holds x0, y0, x1, y1, ...
class BoundingBoxAttachment : public Attachment {
public:
    explicit BoundingBoxAttachment(std::string name)
        : Attachment(std::move(name), AttachmentType::BoundingBox) {}

    std::vector<float> vertices;

    int getPointCount() const { return static_cast<int>(vertices.size() / 2); }
    // The polygon in the skeleton's coordinates: 2 * getPointCount() floats into `out`.
    void computeWorldVertices(const Bone& bone, float* out) const;
    void computeWorldVertices(const Bone& bone, std::vector<float>& out) const;
};

// ---- Skins ---------------------------------------------------------------------------------------

// Attachments by slot and name.
class Skin {
public:
    explicit Skin(std::string name) : m_name(std::move(name)) {}
    const std::string& getName() const { return m_name; }

    // Adds an attachment for a slot; answers false when that slot already has one of that name.
    bool addAttachment(int slotIndex, std::unique_ptr<Attachment> attachment);
    // The attachment of that name for the slot, or null.
    const Attachment* getAttachment(int slotIndex, std::string_view name) const;
    size_t size() const { return m_attachments.size(); }

private:
    struct Key {
        int slot;
        std::string_view name;  // points into the attachment's own name
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<std::string_view>()(k.name) * 31u + static_cast<size_t>(k.slot);
        }
    };
    std::string m_name;
    std::unordered_map<Key, std::unique_ptr<Attachment>, KeyHash> m_attachments;
};

// ---- The skeleton data ---------------------------------------------------------------------------

class SkeletonData {
public:
    SkeletonData();
    ~SkeletonData();
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    std::vector<BoneData> bones;  // parents before children; bones[0] is the root
    std::vector<SlotData> slots;  // in drawing order
    std::vector<std::unique_ptr<Skin>> skins;
    const Skin* defaultSkin = nullptr;  // the skin named "default", when present
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<Animation>> animations;
    std::shared_ptr<const Atlas> atlas;  // keeps the regions of the attachments alive
    float width = 0.f;                   // authored bounds, scaled (informational)
    float height = 0.f;

    // Lookups by name; null (or -1) when absent.
    const BoneData* findBone(std::string_view name) const;
    int findSlotIndex(std::string_view name) const;
    const Skin* findSkin(std::string_view name) const;
    const EventData* findEvent(std::string_view name) const;
    const Animation* findAnimation(std::string_view name) const;
};

}  // namespace eng::skel
