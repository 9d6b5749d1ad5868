// A posable instance of a SkeletonData: bones with local and world transforms, slots with their current
// attachment, and the active skin. Main thread (or one thread at a time).
#pragma once

#include "engine/skeleton/SkeletonData.h"

#include <memory>
#include <string_view>
#include <vector>

namespace eng::skel {

// A bone's current local pose and its world transform in the skeleton's coordinates:
// a point (x, y) of the bone's space lies at (a*x + b*y + worldX, c*x + d*y + worldY).
class Bone {
public:
    Bone(const BoneData& data, Bone* parent);

    const BoneData& getData() const { return *m_data; }
    Bone* getParent() const { return m_parent; }

    float getX() const { return m_x; }
    float getY() const { return m_y; }
    void setX(float x) { m_x = x; }
    void setY(float y) { m_y = y; }
    // Local rotation in degrees, counter-clockwise.
    float getRotation() const { return m_rotation; }
    void setRotation(float degrees) { m_rotation = degrees; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    void setScaleX(float s) { m_scaleX = s; }
    void setScaleY(float s) { m_scaleY = s; }
    // The local rotation used by the last world-transform update.
    float getAppliedRotation() const { return m_appliedRotation; }

    float getA() const { return m_a; }
    float getB() const { return m_b; }
    float getC() const { return m_c; }
    float getD() const { return m_d; }
    float getWorldX() const { return m_worldX; }
    float getWorldY() const { return m_worldY; }
    // A point of the bone's space in the skeleton's coordinates.
    Vec2 localToWorld(Vec2 local) const {
        return {m_a * local.x + m_b * local.y + m_worldX, m_c * local.x + m_d * local.y + m_worldY};
    }

    void setToSetupPose();
    // Recomputes the world transform from the local pose and the parent's world transform (which must
    // be current).
    void updateWorldTransform();

private:
    const BoneData* m_data;
    Bone* m_parent;
    float m_x = 0.f, m_y = 0.f, m_rotation = 0.f, m_scaleX = 1.f, m_scaleY = 1.f;
    float m_appliedRotation = 0.f;
    float m_a = 1.f, m_b = 0.f, m_c = 0.f, m_d = 1.f, m_worldX = 0.f, m_worldY = 0.f;
};

// A slot on a bone, showing at most one attachment.
class Slot {
public:
    Slot(const SlotData& data, Bone& bone) : m_data(&data), m_bone(&bone), m_color(data.color) {}

    const SlotData& getData() const { return *m_data; }
    Bone& getBone() const { return *m_bone; }
    const Attachment* getAttachment() const { return m_attachment; }
    // Shows `attachment` (null empties the slot).
    void setAttachment(const Attachment* attachment) { m_attachment = attachment; }
    const Color4F& getColor() const { return m_color; }
    void setColor(const Color4F& color) { m_color = color; }

private:
    const SlotData* m_data;
    Bone* m_bone;
    const Attachment* m_attachment = nullptr;
    Color4F m_color;
};

class Skeleton {
public:
    // A skeleton in its setup pose with the default skin; `data` must not be null.
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& getData() const { return *m_data; }
    const std::shared_ptr<const SkeletonData>& getDataPtr() const { return m_data; }

    std::vector<Bone>& getBones() { return m_bones; }
    const std::vector<Bone>& getBones() const { return m_bones; }
    std::vector<Slot>& getSlots() { return m_slots; }
    const std::vector<Slot>& getSlots() const { return m_slots; }
    // The first bone, or null for a skeleton without bones.
    Bone* getRootBone() { return m_bones.empty() ? nullptr : &m_bones.front(); }

    // Lookups by name; null when absent.
    Bone* findBone(std::string_view name);
    Slot* findSlot(std::string_view name);
    int findSlotIndex(std::string_view name) const { return m_data->findSlotIndex(name); }

    // The attachment of that name for the slot: from the active skin, else from the default skin.
    const Attachment* getAttachment(int slotIndex, std::string_view name) const;
    // Puts the named attachment into the named slot (an empty name empties it). Answers false, changing
    // nothing, when the slot or (for a non-empty name) the attachment does not exist.
    bool setAttachment(std::string_view slotName, std::string_view attachmentName);

    // Switches to the named skin (empty: the default skin only); slots showing an attachment take the
    // new skin's attachment of the same name when it has one. Answers false for an unknown skin.
    bool setSkin(std::string_view name);
    const Skin* getSkin() const { return m_skin; }

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    // Recomputes every bone's world transform, parents first.
    void updateWorldTransform();

private:
    std::shared_ptr<const SkeletonData> m_data;
    std::vector<Bone> m_bones;
    std::vector<Slot> m_slots;
    const Skin* m_skin = nullptr;
};

}  // namespace eng::skel
