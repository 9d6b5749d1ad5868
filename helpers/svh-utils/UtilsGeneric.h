// Static helpers over skeletons and nodes, the selected resource profile, and the wall clock.
// Everything but TimeInMilliseconds is main-thread only: it touches the scene graph or the skeletons.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/base/Math.h"

namespace eng {
class Node;
class Sprite;
class Touch;
class PhysicsBody;
namespace skel {
class SkeletonAnimation;
class Polygon;
}  // namespace skel
}  // namespace eng

// The resource set in use; the game reads only the skeleton scale (its last field).
struct TSelectedResource {
    std::string name;
    float skeletonScale = 1.0f;
};

class UtilsGeneric {
public:
    static TSelectedResource selectedResource;

    // Wall-clock milliseconds since the Unix epoch (real-time clock, truncated). Any thread.
    static int64_t TimeInMilliseconds();

    // ---- Skeletons (a null skeleton gives the neutral answer) ---------------------------------------
    // Loads "spine/" + name + ".json" with "spine/" + name + ".atlas" at selectedResource's skeleton
    // scale. Answers an autoreleased node not yet in the scene; files that fail give one log line and an
    // empty node (see SkeletonAnimation::isLoaded).
    static eng::skel::SkeletonAnimation* createSkeletonAnimation(const std::string& name);
    // Poses the skeleton as at the first frame of `animation` through a temporary animation state; the
    // node's own tracks are untouched and nothing keeps running. An unknown name changes nothing.
    static void spResetSkeletonAnimationTo(eng::skel::SkeletonAnimation* skeleton,
                                           const std::string& animation);
    // Moves the root bone's offset onto the node's position and its rotation onto the node's rotation.
    static void spFixSkeletonPos(eng::skel::SkeletonAnimation* node);
    // Empties the slot; false when there is no such slot.
    static bool spRemoveRegionAttachmentOfSlot(const std::string& slot,
                                               eng::skel::SkeletonAnimation* skeleton);
    // Puts the named attachment into the slot; false when the slot or the attachment does not exist.
    static bool spSetRegionAttachmentOfSlot(const std::string& slot, const std::string& attachment,
                                            eng::skel::SkeletonAnimation* skeleton);
    // Turns the slot's region into a free-standing picture (autoreleased, no parent, positioned in the
    // skeleton node's coordinates) of the size the skeleton drew it at, and empties the slot; null when
    // the slot has no region.
    static eng::Sprite* spDetachRegionAttachmentOfSlot(const std::string& slot,
                                                       eng::skel::SkeletonAnimation* skeleton);
    // Empties the slot and shows `other` in its place, as a child of `skeleton` at the slot bone's
    // origin. False when the slot does not exist, or (with an assertion line) when `other` is null or
    // already has a parent.
    static bool spReplaceRegionWithSkeletonAnimation(eng::skel::SkeletonAnimation* skeleton,
                                                     const std::string& slot,
                                                     eng::skel::SkeletonAnimation* other);
    // Whether the touch lies inside the slot's bounding-box polygon (even-odd rule); false for a missing
    // slot or one that holds no bounding box.
    static bool spBBRegionContainsTouchLocation(const std::string& slot, eng::Touch* touch,
                                                eng::skel::SkeletonAnimation* skeleton);
    // Mean of the bounding box's world vertices; (0, 0) without a bounding box.
    static eng::Vec2 spBBRegionGetCenterPoint(const std::string& slot,
                                              eng::skel::SkeletonAnimation* skeleton);
    // Axis-aligned bounds of the bounding box's world vertices; a zero rectangle without one.
    static eng::Rect spCalcBBoxRect(const std::string& slot, eng::skel::SkeletonAnimation* skeleton);
    // A copy of the bounding box's world vertices as a polygon owned by the caller; null without one.
    static std::unique_ptr<eng::skel::Polygon> spCreateSlotRegionPolygon(
        const std::string& slot, eng::skel::SkeletonAnimation* skeleton);
    // A polygon body (autoreleased) of the bounding box's points in reverse order, default material, no
    // offset; null without a bounding box.
    static eng::PhysicsBody* createPhysicsBodyForSlotWithBBAttachment(const std::string& slot,
                                                                      eng::skel::SkeletonAnimation* skeleton);

    // ---- Pictures and effects ---------------------------------------------------------------------
    // Whether the touch lies in the texture-sized rectangle centred on the picture's anchor point.
    static bool containsTouchLocation(eng::Sprite* picture, eng::Touch* touch);
    // Makes the node visible and swells it (x1.2 and back, `duration` per swell) `times` times; then
    // removes it from its parent when `removeAfter`.
    static void runBounceEffect(float duration, int times, eng::Node* node, bool removeAfter);
    // Makes the node visible and wiggles it (-30, +30, +30, -30 degrees, `duration` per wiggle) `times`
    // times; then removes it when `removeAfter`.
    static void runTurnSomeEffect(float duration, int times, eng::Node* node, bool removeAfter);
    // Scale from 0 to 1 with an elastic-out curve after `delay`; then removal when `removeAfter`.
    static void runElasticInEffect(float duration, float delay, eng::Node* node, bool removeAfter);
    // Scale to 0 with an elastic-in curve after `delay`; then removal when `removeAfter`.
    static void runElasticOutEffect(float duration, float delay, eng::Node* node, bool removeAfter);

    // ---- Small maths and misc ---------------------------------------------------------------------
    // Angle of the direction in radians, counter-clockwise from +x: 0 for (0, 0); -pi, pi/2, -pi/2 on
    // the negative x, positive y and negative y axes; otherwise between 0 and 2 pi.
    static float angleFromDir(const eng::Vec2 v);
    // "android".
    static const char* getPlatformName();
    // Moves `child` under `newParent` keeping its place on screen; its running actions stop.
    static void transferNode(eng::Node* newParent, eng::Node* child);
    // A random number in [min(a, b), max(a, b)) not closer than a twelfth of the range to any value of
    // `used`, trying up to 52 times (the last draw is answered anyway). `used` is not changed.
    static float unique_rand_float(float a, float b, std::map<unsigned int, float>& used);
};
