// Skeleton data lookups, skins and the attachments' geometry.
#include "engine/skeleton/SkeletonData.h"

#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Skeleton.h"

#include <cmath>

namespace eng::skel {

// ---- Attachments ---------------------------------------------------------------------------------

void RegionAttachment::updateGeometry() {
    // Scales, then rotates, then moves the corners, with (x, y) as the picture's centre. For a 40
    // by 20 picture at scale 1, rotated 90 degrees, with x = 5 and y = 0, the bottom left corner
    // (-20, -10) becomes (15, -20). The results are cached, so a later change to the fields has no
    // effect until this runs again.
    const float hw = width * 0.5f * scaleX;
    const float hh = height * 0.5f * scaleY;
    const float r = degreesToRadians(rotation);
    const float cs = std::cos(r), sn = std::sin(r);
    // Corners before rotation: bottom left, top left, top right, bottom right.
    const float local[8] = {-hw, -hh, -hw, hh, hw, hh, hw, -hh};
    for (int i = 0; i < 4; ++i) {
        const float lx = local[2 * i], ly = local[2 * i + 1];
        m_offsets[2 * i] = lx * cs - ly * sn + x;
        m_offsets[2 * i + 1] = lx * sn + ly * cs + y;
    }
    const AtlasRegion& rg = *m_region;
    if (!rg.rotated) {
        const float uv[8] = {rg.u, rg.v2, rg.u, rg.v, rg.u2, rg.v, rg.u2, rg.v2};
        std::copy(uv, uv + 8, m_uvs);
    } else {
        // Stored a quarter turn counter-clockwise: the picture's top edge lies along the stored left edge.
        const float uv[8] = {rg.u2, rg.v2, rg.u, rg.v2, rg.u, rg.v, rg.u2, rg.v};
        // The top left corner takes (u, v2) and the top right (u, v), so the picture's
        // left-to-right direction runs up the stored left edge.
        std::copy(uv, uv + 8, m_uvs);
    }
}

// Applies only the bone's matrix to the cached corners; the bone's world transform must be
// current.
void RegionAttachment::computeWorldVertices(const Bone& bone, float* out8) const {
    const float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
    const float wx = bone.getWorldX(), wy = bone.getWorldY();
    for (int i = 0; i < 4; ++i) {
        const float lx = m_offsets[2 * i], ly = m_offsets[2 * i + 1];
        out8[2 * i] = a * lx + b * ly + wx;
        out8[2 * i + 1] = c * lx + d * ly + wy;
    }
}

void BoundingBoxAttachment::computeWorldVertices(const Bone& bone, float* out) const {
    const float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
    const float wx = bone.getWorldX(), wy = bone.getWorldY();
    // Works in pairs, so a trailing odd float is ignored: five floats produce two points.
    for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
        const float lx = vertices[i], ly = vertices[i + 1];
        out[i] = a * lx + b * ly + wx;
        out[i + 1] = c * lx + d * ly + wy;
    }
}

void BoundingBoxAttachment::computeWorldVertices(const Bone& bone, std::vector<float>& out) const {
    // Sizing comes first because the pointer overload writes without checking room.
    out.resize(vertices.size());
    computeWorldVertices(bone, out.data());
}

// ---- Skins ---------------------------------------------------------------------------------------

bool Skin::addAttachment(int slotIndex, std::unique_ptr<Attachment> attachment) {
    // The key views the name inside the attachment itself. Moving the unique_ptr leaves that
    // object where it is, so the view stays valid as long as the entry exists.
    Key key{slotIndex, attachment->getName()};
    // The first attachment wins; a rejected one is destroyed with the parameter.
    if (m_attachments.count(key)) return false;
    m_attachments.emplace(key, std::move(attachment));
    return true;
}

const Attachment* Skin::getAttachment(int slotIndex, std::string_view name) const {
    auto it = m_attachments.find(Key{slotIndex, name});
    return it == m_attachments.end() ? nullptr : it->second.get();
}

// ---- Skeleton data -------------------------------------------------------------------------------

SkeletonData::SkeletonData() = default;
// Defined here because the header only forward-declares Animation, and destroying the unique_ptrs
// needs the complete type.
SkeletonData::~SkeletonData() = default;

// Points into the vector, so the result is valid only while bones is not resized.
const BoneData* SkeletonData::findBone(std::string_view name) const {
    for (const BoneData& b : bones) {
        if (b.name == name) return &b;
    }
    return nullptr;
}

int SkeletonData::findSlotIndex(std::string_view name) const {
    for (const SlotData& s : slots) {
        if (s.name == name) return s.index;
    }
    return -1;
}

const Skin* SkeletonData::findSkin(std::string_view name) const {
    for (const auto& s : skins) {
        if (s->getName() == name) return s.get();
    }
    return nullptr;
}

const EventData* SkeletonData::findEvent(std::string_view name) const {
    for (const auto& e : events) {
        if (e->name == name) return e.get();
    }
    return nullptr;
}

// A linear search with exact comparison; the first of several equal names is answered.
const Animation* SkeletonData::findAnimation(std::string_view name) const {
    for (const auto& a : animations) {
        if (a->name == name) return a.get();
    }
    return nullptr;
}

}  // namespace eng::skel
