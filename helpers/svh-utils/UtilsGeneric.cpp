// UtilsGeneric's skeleton helpers, node effects and small maths (the clock lives in UtilsGenericCore.cpp).
#include "helpers/svh-utils/UtilsGeneric.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/ActionEase.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/render/Sprite.h"
#include "engine/services/Device.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Polygon.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/physics/PhysicsBody.h"

using eng::Vec2;
using eng::skel::SkeletonAnimation;

namespace {

// The slot's bounding box and the world vertices of it, or false.
bool boundingBoxVertices(const std::string& slotName, SkeletonAnimation* skeleton, std::vector<float>& out) {
    if (!skeleton) return false;
    eng::skel::Slot* slot = skeleton->findSlot(slotName);
    // The type is checked before the cast below, because a slot can hold other kinds of
    // attachment, such as a drawn region.
    if (!slot || !slot->getAttachment() ||
        slot->getAttachment()->getType() != eng::skel::AttachmentType::BoundingBox) {
        return false;
    }
    // The result is a flat list of x, y pairs in the skeleton's coordinates for the bone's present
    // pose, so the callers step through it two at a time.
    static_cast<const eng::skel::BoundingBoxAttachment*>(slot->getAttachment())
        ->computeWorldVertices(slot->getBone(), out);
    return true;
}

}  // namespace

// ---- Skeletons ------------------------------------------------------------------------------------

SkeletonAnimation* UtilsGeneric::createSkeletonAnimation(const std::string& name) {
    // One name gives both files: "hero" loads "spine/hero.json" and "spine/hero.atlas". The load
    // scale is built into the attachment sizes, which spDetachRegionAttachmentOfSlot relies on.
    return SkeletonAnimation::createWithJsonFile("spine/" + name + ".json", "spine/" + name + ".atlas",
                                                 selectedResource.skeletonScale);
}

// Poses the skeleton at the start of an animation through a temporary animation state, so tracks
// playing in the skeleton node's own state are left alone.
void UtilsGeneric::spResetSkeletonAnimationTo(SkeletonAnimation* skeleton, const std::string& animation) {
    if (!skeleton || !skeleton->getSkeleton()) return;
    eng::skel::Skeleton& pose = *skeleton->getSkeleton();
    eng::skel::AnimationState state(pose.getDataPtr());
    // When the animation cannot be set, the function leaves before the pose is touched.
    if (!state.setAnimation(0, animation, false)) return;
    // The state is applied without being advanced, so the pose is the one at time 0.
    state.apply(pose);
    state.clearTrack(0);
    // Applying an animation changes the bones' local values; the world values used for drawing and
    // hit tests must then be worked out again.
    pose.updateWorldTransform();
}

// Moves the root bone's offset and rotation onto the node, so that the node's own position
// describes where the figure stands. The node's earlier position and rotation are replaced, not
// added to.
void UtilsGeneric::spFixSkeletonPos(SkeletonAnimation* node) {
    if (!node || !node->getSkeleton()) return;
    eng::skel::Bone* root = node->getSkeleton()->getRootBone();
    if (!root) return;
    // The root's values must be copied before they are zeroed below, or the offset would be lost.
    node->setPosition(root->getX(), root->getY());
    root->setX(0.f);
    root->setY(0.f);
    // The sign is flipped because nodes and bones count angles in opposite directions: a root at
    // 30 degrees gives a node at -30.
    node->setRotation(-root->getRotation());
    root->setRotation(0.f);
    node->updateWorldTransform();
}

bool UtilsGeneric::spRemoveRegionAttachmentOfSlot(const std::string& slot, SkeletonAnimation* skeleton) {
    eng::skel::Slot* s = skeleton ? skeleton->findSlot(slot) : nullptr;
    if (!s) return false;
    // The slot is emptied whatever kind of attachment it holds, and an already empty slot also
    // answers true.
    s->setAttachment(nullptr);
    return true;
}

bool UtilsGeneric::spSetRegionAttachmentOfSlot(const std::string& slot, const std::string& attachment,
                                               SkeletonAnimation* skeleton) {
    return skeleton && skeleton->setAttachment(slot, attachment);
}

// Turns the region shown in a slot into a separate picture with the same look and takes it off the
// skeleton. The picture comes back without a parent and is placed in the skeleton's coordinates,
// so adding it to the skeleton node leaves it where the region was.
eng::Sprite* UtilsGeneric::spDetachRegionAttachmentOfSlot(const std::string& slot,
                                                          SkeletonAnimation* skeleton) {
    eng::skel::Slot* s = skeleton ? skeleton->findSlot(slot) : nullptr;
    if (!s || !s->getAttachment() || s->getAttachment()->getType() != eng::skel::AttachmentType::Region)
        return nullptr;
    const auto* region = static_cast<const eng::skel::RegionAttachment*>(s->getAttachment());
    const eng::skel::AtlasRegion& atlasRegion = region->getRegion();
    // The atlas stores pixels while the picture's rectangle is in content units: x = 200 with a
    // factor of 2 becomes 100.
    float factor = eng::Director::getInstance()->getContentScaleFactor();
    // The negated test replaces zero, negative and NaN factors by 1, so the divisions below stay
    // meaningful.
    if (!(factor > 0.f)) factor = 1.f;
    const eng::Rect rect(
        static_cast<float>(atlasRegion.x) / factor, static_cast<float>(atlasRegion.y) / factor,
        static_cast<float>(atlasRegion.width) / factor, static_cast<float>(atlasRegion.height) / factor);
    eng::Sprite* picture =
        eng::Sprite::createWithTexture(skeleton->getPageTexture(atlasRegion.page), rect, atlasRegion.rotated);
    const eng::skel::Bone& bone = s->getBone();
    // Our atlas turns stored regions the other way round from sprite sheets, hence the half turn.
    picture->setRotation(180.f * (atlasRegion.rotated ? 1.f : 0.f) -
                         (bone.getAppliedRotation() + region->getRotation()));
    // The skeleton draws the region as a quad of the attachment's size times its own scale (the size
    // already carries the skeleton's load scale); the picture's own size is the region's pixels over the
    // content scale factor. Its scale takes it from the one to the other, then applies the bone's.
    const auto fit = [](float drawn, float own) { return own > 0.f ? drawn / own : 1.f; };
    // An attachment drawn 100 wide over a picture 50 wide gives 2, which a bone scale of 1.5
    // raises to 3. A picture side of 0 gives a factor of 1 instead of a division by zero.
    picture->setScale(bone.getScaleX() * fit(region->getWidth() * region->getScaleX(), rect.size.width),
                      bone.getScaleY() * fit(region->getHeight() * region->getScaleY(), rect.size.height));
    // With the anchor in the middle, the position set next is the region's centre, and the
    // rotation and scale turn about it as they did on the bone.
    picture->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    picture->setPosition(bone.localToWorld({region->getX(), region->getY()}));
    // The slot is cleared last, once everything has been read from its attachment; without this
    // the region would be drawn twice.
    s->setAttachment(nullptr);
    return picture;
}

// Puts another skeleton in place of a slot's attachment. The new child gets the bone's position
// once, without its rotation or scale, and does not follow the bone when it moves later.
bool UtilsGeneric::spReplaceRegionWithSkeletonAnimation(SkeletonAnimation* skeleton, const std::string& slot,
                                                        SkeletonAnimation* other) {
    eng::skel::Slot* s = skeleton ? skeleton->findSlot(slot) : nullptr;
    if (!s) return false;
    // Checked before the slot is emptied, so a refused call leaves the skeleton as it was. A node
    // can have just one parent, so `other` must be detached first.
    if (!ENG_CHECK(other != nullptr && other->getParent() == nullptr)) return false;
    const eng::skel::Bone& bone = s->getBone();
    s->setAttachment(nullptr);
    skeleton->addChild(other);
    // A child is placed in its parent's coordinates, which are the skeleton's: the bone's origin as it
    // is (not converted to world coordinates) keeps `other` on the slot wherever the skeleton node is.
    other->setPosition(bone.getWorldX(), bone.getWorldY());
    return true;
}

bool UtilsGeneric::spBBRegionContainsTouchLocation(const std::string& slot, eng::Touch* touch,
                                                   SkeletonAnimation* skeleton) {
    std::vector<float> vertices;
    if (!touch || !boundingBoxVertices(slot, skeleton, vertices)) return false;
    const eng::skel::Polygon polygon(std::move(vertices));
    // The anchor-relative conversion is used because the vertices are measured from the skeleton's
    // origin, not from the corner of its content.
    return polygon.containsPoint(skeleton->convertToNodeSpaceAR(touch->getLocation()));
}

// Gives the plain average of the corners, not the centre of the area: (0, 0), (4, 0), (4, 2), (0,
// 2) sum to (8, 4) and give (2, 1). A zero result may also mean that there is no bounding box.
Vec2 UtilsGeneric::spBBRegionGetCenterPoint(const std::string& slot, SkeletonAnimation* skeleton) {
    std::vector<float> vertices;
    if (!boundingBoxVertices(slot, skeleton, vertices) || vertices.size() < 2) return Vec2::ZERO;
    Vec2 sum;
    // Testing i + 1 keeps the read of the y value inside the list.
    for (size_t i = 0; i + 1 < vertices.size(); i += 2) sum += Vec2(vertices[i], vertices[i + 1]);
    return sum / static_cast<float>(vertices.size() / 2);
}

eng::Rect UtilsGeneric::spCalcBBoxRect(const std::string& slot, SkeletonAnimation* skeleton) {
    std::vector<float> vertices;
    if (!boundingBoxVertices(slot, skeleton, vertices) || vertices.size() < 2) return eng::Rect::ZERO;
    // The limits start at the opposite extremes so that the first vertex replaces them. The maxima
    // need -FLT_MAX, since FLT_MIN is a tiny positive number and would be wrong for a box with
    // negative coordinates.
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
        minX = std::min(minX, vertices[i]);
        maxX = std::max(maxX, vertices[i]);
        minY = std::min(minY, vertices[i + 1]);
        maxY = std::max(maxY, vertices[i + 1]);
    }
    // Corners (-1, 2), (3, 2) and (3, 5) give origin (-1, 2), width 4 and height 3.
    return {minX, minY, maxX - minX, maxY - minY};
}

// The caller owns the polygon. It is a snapshot of the pose at this moment and does not follow the
// skeleton, so a moving slot needs a new one.
std::unique_ptr<eng::skel::Polygon> UtilsGeneric::spCreateSlotRegionPolygon(const std::string& slot,
                                                                            SkeletonAnimation* skeleton) {
    std::vector<float> vertices;
    if (!boundingBoxVertices(slot, skeleton, vertices)) return nullptr;
    return std::make_unique<eng::skel::Polygon>(std::move(vertices));
}

eng::PhysicsBody* UtilsGeneric::createPhysicsBodyForSlotWithBBAttachment(const std::string& slot,
                                                                         SkeletonAnimation* skeleton) {
    std::unique_ptr<eng::skel::Polygon> polygon = spCreateSlotRegionPolygon(slot, skeleton);
    if (!polygon) return nullptr;
    std::vector<Vec2> points;
    // The corners are passed on in reverse, which turns the winding of the outline round. The
    // index is signed because the loop ends when it drops below 0.
    for (int i = polygon->getPointCount() - 1; i >= 0; --i) points.push_back(polygon->getPoint(i));
    return eng::PhysicsBody::createPolygon(points.data(), static_cast<int>(points.size()),
                                           eng::kPhysicsMaterialDefault, Vec2::ZERO);
}

// ---- Pictures and effects -------------------------------------------------------------------------

bool UtilsGeneric::containsTouchLocation(eng::Sprite* picture, eng::Touch* touch) {
    if (!picture || !touch || !picture->getTexture()) return false;
    // The rectangle is that of the whole texture, centred on the anchor point, so it fits pictures
    // that show their full texture about a middle anchor.
    const eng::Size size = picture->getTexture()->getContentSize();
    const Vec2 p = picture->convertToNodeSpaceAR(touch->getLocation());
    return eng::Rect(-size.width / 2, -size.height / 2, size.width, size.height).containsPoint(p);
}

void UtilsGeneric::runBounceEffect(float duration, int times, eng::Node* node, bool removeAfter) {
    if (!ENG_CHECK(node != nullptr)) return;
    node->setVisible(true);
    // The starting scales are kept per axis, so each round returns exactly to them, even for a
    // node stretched or mirrored on one axis, and rounding errors do not add up.
    const float sx = node->getScaleX(), sy = node->getScaleY();
    const float h = duration * 0.5f;
    auto* swell = eng::Sequence::create(eng::ScaleBy::create(h, 1.2f), eng::ScaleTo::create(h, sx, sy));
    // A negative count is raised to 0 first, because the cast would turn it into a huge number of
    // rounds. `duration` is the length of one round: 3 rounds of 0.4 s take 1.2 s.
    auto* repeated = eng::Repeat::create(swell, static_cast<unsigned>(std::max(times, 0)));
    node->runAction(eng::Sequence::create(repeated, removeAfter ? eng::RemoveSelf::create(true) : nullptr));
}

void UtilsGeneric::runTurnSomeEffect(float duration, int times, eng::Node* node, bool removeAfter) {
    if (!ENG_CHECK(node != nullptr)) return;
    node->setVisible(true);
    const float q = duration * 0.25f;
    // The four turns add up to 0, passing through -30, 0, 30 and 0 degrees from the start, so the
    // node ends each round at its own angle without that angle being stored.
    auto* wiggle = eng::Sequence::create(eng::RotateBy::create(q, -30.f), eng::RotateBy::create(q, 30.f),
                                         eng::RotateBy::create(q, 30.f), eng::RotateBy::create(q, -30.f));
    auto* repeated = eng::Repeat::create(wiggle, static_cast<unsigned>(std::max(times, 0)));
    node->runAction(eng::Sequence::create(repeated, removeAfter ? eng::RemoveSelf::create(true) : nullptr));
}

void UtilsGeneric::runElasticInEffect(float duration, float delay, eng::Node* node, bool removeAfter) {
    if (!ENG_CHECK(node != nullptr)) return;
    // At scale 0 the node can be made visible at once and still shows nothing during the delay. It
    // then grows to scale 1, whatever its scale was before the call.
    node->setScale(0.f);
    node->setVisible(true);
    auto* grow = eng::EaseElasticOut::create(eng::ScaleTo::create(duration, 1.f), 0.3f);
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), grow,
                                          removeAfter ? eng::RemoveSelf::create(true) : nullptr));
}

void UtilsGeneric::runElasticOutEffect(float duration, float delay, eng::Node* node, bool removeAfter) {
    if (!ENG_CHECK(node != nullptr)) return;
    node->setVisible(true);
    // The shrink starts from the scale the node has after the delay. Without `removeAfter` the
    // node stays in its parent, still flagged visible, at scale 0.
    auto* shrink = eng::EaseElasticIn::create(eng::ScaleTo::create(duration, 0.f), 0.3f);
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), shrink,
                                          removeAfter ? eng::RemoveSelf::create(true) : nullptr));
}

// ---- Small maths and misc -------------------------------------------------------------------------

float UtilsGeneric::angleFromDir(const Vec2 v) {
    constexpr float pi = eng::kPi;
    if (v.x == 0.f && v.y == 0.f) return 0.f;
    // The axes are handled apart from the general case, as a zero x would make the division below
    // fail.
    if (v.y == 0.f) return v.x > 0.f ? 0.f : -pi;
    if (v.x == 0.f) return v.y > 0.f ? pi / 2 : -pi / 2;
    // The arctangent of y / x cannot tell opposite directions apart, so the sign of x picks the
    // half: (-1, 1) gives -pi/4, and adding pi makes it 3pi/4.
    const float t = std::atan(v.y / v.x);
    if (v.x < 0.f) return t + pi;
    // To the right of the y axis, angles below the x axis are moved up by a full turn: (1, -1)
    // gives -pi/4 and returns 7pi/4.
    return t > 0.f ? t : t + 2 * pi;
}

const char* UtilsGeneric::getPlatformName() {
    return "android";
}

void UtilsGeneric::transferNode(eng::Node* newParent, eng::Node* child) {
    if (!ENG_CHECK(newParent != nullptr && child != nullptr)) return;
    // A child already in place is left untouched, without being removed and added again.
    if (child->getParent() == newParent) return;
    const eng::Node* space = child->getParent() ? child->getParent() : child;
    // The world position must be taken while the old parent is still attached, since the child's
    // position has meaning only in that parent's space.
    const Vec2 world = space->convertToWorldSpace(child->getPosition());
    // Removal can drop the last reference to the child; this one keeps it alive until the new
    // parent has taken it.
    eng::RefPtr<eng::Node> keep(child);
    child->removeFromParentAndCleanup(true);
    newParent->addChild(child);
    // Only the position is carried over. Rotation and scale keep their numbers, so the child looks
    // different if the two parents are turned or scaled differently.
    child->setPosition(newParent->convertToNodeSpace(world));
}

// Draws a number between the bounds, given in either order, that keeps its distance from the
// values in `used`. The result is not entered there, so the caller has to record it before the
// next draw.
float UtilsGeneric::unique_rand_float(float a, float b, std::map<unsigned int, float>& used) {
    const float lo = std::min(a, b), hi = std::max(a, b);
    // The gap is a twelfth of the range: between 0 and 120 it is 10, so a used 50 rules out draws
    // above 40 and below 60. Equal bounds give a gap of 0, and the first draw is accepted.
    const float minGap = std::fabs(hi - lo) / 12.f;
    constexpr int kTries = 52;
    float r = lo;
    // The number of tries is bounded because a crowded range may have no free spot left. After the
    // 52nd try the last draw is returned even if it lies too close.
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        r = lo + eng::rand_0_1() * (hi - lo);
        bool clear = true;
        for (const auto& entry : used) {
            if (std::fabs(entry.second - r) < minGap) {
                clear = false;
                break;
            }
        }
        if (clear) break;
    }
    return r;
}
