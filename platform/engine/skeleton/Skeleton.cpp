// Skeleton instances: setup pose, attachments by name, skins and the world transforms.
#include "engine/skeleton/Skeleton.h"

#include <cmath>

namespace eng::skel {

// Keeps the address of `data` and sets only the local pose; the world values wait for
// updateWorldTransform().
Bone::Bone(const BoneData& data, Bone* parent) : m_data(&data), m_parent(parent) {
    setToSetupPose();
}

void Bone::setToSetupPose() {
    m_x = m_data->x;
    m_y = m_data->y;
    m_rotation = m_data->rotation;
    m_scaleX = m_data->scaleX;
    m_scaleY = m_data->scaleY;
}

// Reads the parent's world values as they stand, so the parent must have been updated first.
void Bone::updateWorldTransform() {
    m_appliedRotation = m_rotation;
    const float r = degreesToRadians(m_rotation);
    const float cs = std::cos(r), sn = std::sin(r);
    // Rotation times scale: at 90 degrees with scales 2 and 1, the x axis (la, lc) becomes (0, 2)
    // and the y axis (lb, ld) becomes (-1, 0).
    const float la = cs * m_scaleX, lb = -sn * m_scaleY;
    const float lc = sn * m_scaleX, ld = cs * m_scaleY;
    if (!m_parent) {
        m_a = la;
        m_b = lb;
        m_c = lc;
        m_d = ld;
        m_worldX = m_x;
        m_worldY = m_y;
        return;
    }
    const Bone& p = *m_parent;
    // The offset is turned and scaled by the parent: under a parent at (10, 0) rotated by 90
    // degrees, a child at (5, 0) lands at (10, 5).
    m_worldX = p.m_a * m_x + p.m_b * m_y + p.m_worldX;
    m_worldY = p.m_c * m_x + p.m_d * m_y + p.m_worldY;
    m_a = p.m_a * la + p.m_b * lc;
    m_b = p.m_a * lb + p.m_b * ld;
    m_c = p.m_c * la + p.m_d * lc;
    m_d = p.m_c * lb + p.m_d * ld;
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : m_data(std::move(data)) {
    // Bones point at their parents inside this vector, so it must not reallocate while it is
    // filled. Each parent has to come before its children in the data.
    m_bones.reserve(m_data->bones.size());
    for (const BoneData& bd : m_data->bones) {
        Bone* parent = bd.parent >= 0 ? &m_bones[static_cast<size_t>(bd.parent)] : nullptr;
        m_bones.emplace_back(bd, parent);
    }
    m_slots.reserve(m_data->slots.size());
    for (const SlotData& sd : m_data->slots) m_slots.emplace_back(sd, m_bones[static_cast<size_t>(sd.bone)]);
    setSlotsToSetupPose();
    updateWorldTransform();
}

Bone* Skeleton::findBone(std::string_view name) {
    for (Bone& b : m_bones) {
        if (b.getData().name == name) return &b;
    }
    return nullptr;
}

Slot* Skeleton::findSlot(std::string_view name) {
    for (Slot& s : m_slots) {
        if (s.getData().name == name) return &s;
    }
    return nullptr;
}

// The chosen skin goes first, and names it lacks fall back to the default skin.
const Attachment* Skeleton::getAttachment(int slotIndex, std::string_view name) const {
    if (m_skin) {
        if (const Attachment* a = m_skin->getAttachment(slotIndex, name)) return a;
    }
    return m_data->defaultSkin ? m_data->defaultSkin->getAttachment(slotIndex, name) : nullptr;
}

bool Skeleton::setAttachment(std::string_view slotName, std::string_view attachmentName) {
    Slot* slot = findSlot(slotName);
    if (!slot) return false;
    if (attachmentName.empty()) {
        slot->setAttachment(nullptr);
        return true;
    }
    const Attachment* attachment = getAttachment(slot->getData().index, attachmentName);
    // An unknown name leaves the slot showing what it had.
    if (!attachment) return false;
    slot->setAttachment(attachment);
    return true;
}

bool Skeleton::setSkin(std::string_view name) {
    const Skin* skin = nullptr;
    if (!name.empty()) {
        skin = m_data->findSkin(name);
        // Returns before m_skin is touched, so an unknown name keeps the current skin. An empty
        // name leaves only the default skin.
        if (!skin) return false;
    }
    m_skin = skin;
    for (Slot& slot : m_slots) {
        if (!slot.getAttachment()) continue;
        // Swaps in the attachment of the same name. When neither skin has one, the slot keeps its
        // old attachment.
        if (const Attachment* a = getAttachment(slot.getData().index, slot.getAttachment()->getName())) {
            slot.setAttachment(a);
        }
    }
    return true;
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& b : m_bones) b.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    for (Slot& s : m_slots) {
        s.setColor(s.getData().color);
        const std::string& name = s.getData().attachmentName;
        // Looked up through the current skin; a name that isn't found empties the slot.
        s.setAttachment(name.empty() ? nullptr : getAttachment(s.getData().index, name));
    }
}

void Skeleton::updateWorldTransform() {
    // Array order puts parents ahead of their children.
    for (Bone& b : m_bones) b.updateWorldTransform();
}

}  // namespace eng::skel
