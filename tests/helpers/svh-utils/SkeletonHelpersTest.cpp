// UtilsGeneric's skeleton helpers over the test character on a running scene.
#include "helpers/svh-utils/UtilsGeneric.h"

#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/skeleton/Polygon.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/physics/PhysicsBody.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/platform/engine/skeleton/SceneFixture.h"

namespace {

using namespace eng;
using skel::SkeletonAnimation;

// Poses a test character and compares bones, slots, detached pictures and hit areas with
// hand-worked coordinates. The fixture adds the character to a running scene and steps one frame;
// the tests then change bones or slots through UtilsGeneric and read the result from the skeleton,
// from the sprite or body that comes back, or from drawn pixels. Bone and box coordinates are
// relative to the skeleton node, which stands at (320, 300), while touches and pixels are on the
// screen. Unknown slots, null skeletons and nodes without data must give neutral answers.
class SkeletonHelpers : public skeltest::SceneTest {
protected:
    void SetUp() override {
        skeltest::SceneTest::SetUp();
        m_hero = addHero();
        frames(1);
    }
    SkeletonAnimation* m_hero = nullptr;
};

const std::string kNoAttachment = "-";
// The slot has to exist, because the result of findSlot() is used unchecked. Tables that name an
// unknown slot therefore skip this call.
std::string shown(SkeletonAnimation* s, const char* slot) {
    const skel::Attachment* a = s->findSlot(slot)->getAttachment();
    return a ? a->getName() : kNoAttachment;
}

TEST_F(SkeletonHelpers, LoadByNameAtTheSelectedScaleAndAnswerNeutrallyForAnEmptyNode) {
    // A global that is read while loading. It goes back to 1 right after the call, so later loads
    // in this process are not halved. The body bone's y of 100 becomes 50.
    UtilsGeneric::selectedResource.skeletonScale = 0.5f;
    SkeletonAnimation* hero = UtilsGeneric::createSkeletonAnimation("hero");
    UtilsGeneric::selectedResource.skeletonScale = 1.f;
    ASSERT_TRUE(hero->isLoaded());
    EXPECT_FLOAT_EQ(hero->findBone("body")->getY(), 50.f);

    LogCapture log;
    // A failed load still returns a node, only without a skeleton. The calls below, with a step
    // and a drawn frame, must all cope with it.
    SkeletonAnimation* empty = UtilsGeneric::createSkeletonAnimation("missing");
    EXPECT_EQ(log.count("'spine/missing.atlas' not found"), 1u);
    ASSERT_NE(empty, nullptr);
    m_scene->addChild(empty);
    EXPECT_FALSE(UtilsGeneric::spSetRegionAttachmentOfSlot("body", "body", empty));
    skeltest::TouchAt touch({320, 400});
    EXPECT_FALSE(UtilsGeneric::spBBRegionContainsTouchLocation("hit-body", touch.get(), empty));
    UtilsGeneric::spResetSkeletonAnimationTo(empty, "idle");
    UtilsGeneric::spFixSkeletonPos(empty);
    frames(2);
    drawFrame();
}

TEST_F(SkeletonHelpers, PosesAtTheFirstFrameWithoutTouchingTheTracks) {
    skel::TrackEntry* running = m_hero->setAnimation(0, "idle", true);
    // Ten frames of "idle" give the body a lean, which the next reset must keep because "jump" has
    // no key for it.
    frames(10);
    // A value that no key holds, so that 2 after the reset must come from the first frame of
    // "jump".
    m_hero->findBone("arm")->setScaleX(7.f);
    UtilsGeneric::spResetSkeletonAnimationTo(m_hero, "jump");
    EXPECT_FLOAT_EQ(m_hero->findBone("arm")->getScaleX(), 2.f);  // keyed: as at time 0
    EXPECT_FLOAT_EQ(m_hero->findBone("root")->getY(), 0.f);
    EXPECT_NE(m_hero->findBone("body")->getRotation(), 0.f);  // not keyed by "jump": unchanged
    // The same track entry is still current: the reset writes a pose and does not start, stop or
    // replace an animation. The running track can therefore change the pose again on the next
    // frame.
    EXPECT_EQ(m_hero->getCurrent(0), running);

    UtilsGeneric::spResetSkeletonAnimationTo(m_hero, "blink");
    EXPECT_EQ(shown(m_hero, "eye"), "eye-open");
    // The world transform is current at once: hit areas follow the pose without a frame.
    m_hero->clearTracks();
    m_hero->findBone("body")->setRotation(90.f);
    UtilsGeneric::spResetSkeletonAnimationTo(m_hero, "idle");
    // No frame was stepped since the reset, so the world transform must have been updated inside
    // the call. With the body still turned by 90 degrees the arm would stand elsewhere.
    EXPECT_FLOAT_EQ(m_hero->findBone("arm")->getWorldX(), 50.f);

    LogCapture log;
    // An unknown animation is logged once, while a null skeleton is accepted without a crash.
    UtilsGeneric::spResetSkeletonAnimationTo(m_hero, "dance");
    EXPECT_EQ(log.count("unknown animation 'dance'"), 1u);
    UtilsGeneric::spResetSkeletonAnimationTo(nullptr, "idle");
}

TEST_F(SkeletonHelpers, FixMovesTheRootOntoTheNode) {
    skel::Bone* root = m_hero->findBone("root");
    root->setX(10.f);
    root->setY(20.f);
    root->setRotation(15.f);
    // The root's offset replaces the node's position and is not added to it: the node goes from
    // (320, 300) to (10, 20). Place the node after this call and not before.
    UtilsGeneric::spFixSkeletonPos(m_hero);
    EXPECT_EQ(m_hero->getPosition(), Vec2(10.f, 20.f));
    // The sign changes because bones turn counter-clockwise and nodes clockwise for positive
    // angles.
    EXPECT_FLOAT_EQ(m_hero->getRotation(), -15.f);
    EXPECT_FLOAT_EQ(root->getX(), 0.f);
    EXPECT_FLOAT_EQ(root->getRotation(), 0.f);
    // The bones' world transforms are already up to date, without another frame.
    EXPECT_FLOAT_EQ(m_hero->findBone("body")->getWorldX(), 0.f);
}

TEST_F(SkeletonHelpers, SetsAndRemovesAttachmentsBySlot) {
    struct Case {
        const char* op;
        const char* slot;
        const char* attachment;
        bool result;
        // Null where the slot does not exist and there is nothing to look up.
        const char* shownAfter;
    };
    // The rows run on one skeleton and build on each other. The second asks for an attachment the
    // eye slot does not have, and "eye-shut" from the first must survive that failure.
    const Case cases[] = {
        {"set", "eye", "eye-shut", true, "eye-shut"}, {"set", "eye", "body", false, "eye-shut"},
        {"set", "nose", "eye-shut", false, nullptr},  {"remove", "eye", "", true, "-"},
        {"remove", "nose", "", false, nullptr},       {"set", "hit-body", "hit-body", true, "hit-body"},
    };
    for (const Case& c : cases) {
        const bool r = std::string(c.op) == "set"
                           ? UtilsGeneric::spSetRegionAttachmentOfSlot(c.slot, c.attachment, m_hero)
                           : UtilsGeneric::spRemoveRegionAttachmentOfSlot(c.slot, m_hero);
        EXPECT_EQ(r, c.result) << c.op << " " << c.slot << " " << c.attachment;
        if (c.shownAfter) {
            EXPECT_EQ(shown(m_hero, c.slot), c.shownAfter) << c.op << " " << c.slot;
        }
    }
    EXPECT_FALSE(UtilsGeneric::spSetRegionAttachmentOfSlot("eye", "eye-open", nullptr));
}

TEST_F(SkeletonHelpers, DetachedPictureLooksLikeTheRegion) {
    // The slot is emptied and the picture comes back without a parent, so the caller decides where
    // it goes.
    Sprite* arm = UtilsGeneric::spDetachRegionAttachmentOfSlot("arm", m_hero);
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(shown(m_hero, "arm"), kNoAttachment);
    EXPECT_EQ(arm->getParent(), nullptr);
    EXPECT_EQ(arm->getTextureRect(), Rect(16, 0, 8, 24));
    EXPECT_TRUE(arm->isTextureRectRotated());
    EXPECT_FLOAT_EQ(arm->getRotation(), 0.f);  // 180 for the turned region - (90 bone + 90 attachment)
    // Takes over the arm bone's scale along x, the same 2 that the first frame of "jump" holds.
    EXPECT_FLOAT_EQ(arm->getScaleX(), 2.f);
    EXPECT_FLOAT_EQ(arm->getScaleY(), 1.f);
    EXPECT_EQ(arm->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    // The position is the centre of the region and not the bone's origin, which lies 20 lower at
    // (50, 100).
    EXPECT_NEAR(arm->getPosition().x, 50.f, 1e-4f);
    EXPECT_NEAR(arm->getPosition().y, 120.f, 1e-4f);

    // Drawn on the skeleton node, it keeps the region's orientation: the red (upright top) half below.
    m_hero->addChild(arm);
    const Image frame = drawFrame();
    // The picture's centre is at (320 + 50, 300 + 120) = (370, 420), so these two pixels lie 8
    // below and 8 above it. Red is high in both halves; blue tells them apart.
    const Color4B low = at(frame, 374, 412), high = at(frame, 374, 428);
    EXPECT_TRUE(low.r > 250 && low.b < 5) << int(low.r) << "," << int(low.b);
    EXPECT_TRUE(high.r > 250 && high.b > 250) << int(high.r) << "," << int(high.b);

    // With no region in the slot there is no picture: "arm" was emptied above, "hit-body" holds a
    // bounding box and "nose" is not a slot.
    for (const char* slot : {"arm", "eye", "hit-body", "nose"}) {
        EXPECT_EQ(UtilsGeneric::spDetachRegionAttachmentOfSlot(slot, m_hero), nullptr) << slot;
    }
}

// At the launch's skeleton scale and content scale, a detached picture covers the very quad the skeleton
// drew for its region, whether the region keeps its atlas size, has its own size or its own scale; the
// frame with the pictures in place of the regions looks the same.
TEST_F(SkeletonHelpers, DetachedPicturesHaveTheSizeTheSkeletonDrewThemAt) {
    Director::getInstance()->setContentScaleFactor(1.9406172f);
    SkeletonAnimation* skeleton =
        SkeletonAnimation::createWithJsonFile("spine/scaled.json", "spine/hero.atlas", 0.3125f);
    ASSERT_TRUE(skeleton->isLoaded());
    // The frames compared below must show only the new skeleton. m_hero is not used again in this
    // test.
    m_hero->removeFromParent();
    skeleton->setPosition(320.f, 300.f);
    m_scene->addChild(skeleton);
    frames(1);
    const Image drawnBySkeleton = drawFrame();

    for (const char* slot : {"sized", "plain", "scaled"}) {
        SCOPED_TRACE(slot);
        const skel::Slot* s = skeleton->findSlot(slot);
        float quad[8];
        // Must be read before the detaching, which empties the slot. The cast relies on these
        // three slots holding regions. The result is four corners as x, y pairs.
        static_cast<const skel::RegionAttachment*>(s->getAttachment())
            ->computeWorldVertices(s->getBone(), quad);
        Sprite* picture = UtilsGeneric::spDetachRegionAttachmentOfSlot(slot, skeleton);
        ASSERT_NE(picture, nullptr);
        skeleton->addChild(picture);
        // Both quads as bounds in the skeleton node's coordinates.
        Rect expected(quad[0], quad[1], 0.f, 0.f);
        // Each corner is a rectangle without size, so the union grows into the bounds of the quad,
        // whatever the order of the corners or the rotation.
        for (int i = 1; i < 4; ++i)
            expected = expected.unionWithRect(Rect(quad[2 * i], quad[2 * i + 1], 0.f, 0.f));
        const Rect got =
            picture->getNodeToParentTransform().applyToRect(Rect(Vec2::ZERO, picture->getContentSize()));
        EXPECT_NEAR(got.origin.x, expected.origin.x, 1e-3f);
        EXPECT_NEAR(got.origin.y, expected.origin.y, 1e-3f);
        EXPECT_NEAR(got.size.width, expected.size.width, 1e-3f);
        EXPECT_NEAR(got.size.height, expected.size.height, 1e-3f);
    }

    const Image drawnByPictures = drawFrame();
    ASSERT_EQ(drawnByPictures.width, drawnBySkeleton.width);
    int differing = 0, covered = 0;
    for (int y = 250; y < 400; ++y) {
        for (int x = 270; x < 370; ++x) {
            const Color4B a = at(drawnBySkeleton, x, y), b = at(drawnByPictures, x, y);
            // The screen's corner pixel serves as the background colour; a pixel that differs from
            // it counts as covered.
            covered += a != at(drawnBySkeleton, 0, 0);
            // The three channel differences are added up, and a sum of 24 or less is taken as the
            // same colour.
            differing += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24;
        }
    }
    // Guards the next check: two empty frames would not differ either.
    EXPECT_GT(covered, 1000);            // the body alone is about 31 by 62 points
    EXPECT_LT(differing, covered / 20);  // edge pixels may round the other way
}

TEST_F(SkeletonHelpers, ReplacesASlotWithAnotherSkeleton) {
    // A node without skeleton data is enough here, since only its parent and position are looked
    // at.
    SkeletonAnimation* other = SkeletonAnimation::createWithData(nullptr);
    // After this failure the node must still be without a parent, or the next call would refuse
    // it.
    EXPECT_FALSE(UtilsGeneric::spReplaceRegionWithSkeletonAnimation(m_hero, "nose", other));
    ASSERT_TRUE(UtilsGeneric::spReplaceRegionWithSkeletonAnimation(m_hero, "arm", other));
    EXPECT_EQ(other->getParent(), m_hero);
    EXPECT_EQ(shown(m_hero, "arm"), kNoAttachment);
    // On the arm bone's origin, wherever the skeleton node stands.
    EXPECT_NEAR(other->getPosition().x, 50.f, 1e-4f);
    EXPECT_NEAR(other->getPosition().y, 100.f, 1e-4f);
    const Vec2 world = other->getParent()->convertToWorldSpace(other->getPosition());
    // The node's place plus the bone's: 320 + 50 and 300 + 100.
    EXPECT_NEAR(world.x, 370.f, 1e-3f);
    EXPECT_NEAR(world.y, 400.f, 1e-3f);

    LogCapture log;
    EXPECT_FALSE(UtilsGeneric::spReplaceRegionWithSkeletonAnimation(m_hero, "body", other));  // has a parent
    EXPECT_FALSE(UtilsGeneric::spReplaceRegionWithSkeletonAnimation(m_hero, "body", nullptr));
    EXPECT_EQ(log.assertionCount(), 2u);
    // The refused calls must leave the slot as it was. Emptying it before checking the replacement
    // would lose the picture.
    EXPECT_EQ(shown(m_hero, "body"), "body");
}

TEST_F(SkeletonHelpers, BoundingBoxGeometry) {
    // The box reaches from (-50, 0) to (50, 200), so its centre is (0, 100).
    EXPECT_EQ(UtilsGeneric::spBBRegionGetCenterPoint("hit-body", m_hero), Vec2(0.f, 100.f));
    // Bounds of the box as currently posed, in the skeleton node's coordinates: 5 to each side of
    // the arm bone's x of 50, and 80 upwards from its y of 100.
    const Rect arm = UtilsGeneric::spCalcBBoxRect("hit-arm", m_hero);
    EXPECT_NEAR(arm.origin.x, 45.f, 1e-3f);
    EXPECT_NEAR(arm.origin.y, 100.f, 1e-3f);
    EXPECT_NEAR(arm.size.width, 10.f, 1e-3f);
    EXPECT_NEAR(arm.size.height, 80.f, 1e-3f);

    // The caller owns the polygon.
    std::unique_ptr<skel::Polygon> polygon = UtilsGeneric::spCreateSlotRegionPolygon("hit-arm", m_hero);
    ASSERT_TRUE(polygon);
    ASSERT_EQ(polygon->getPointCount(), 4);
    EXPECT_NEAR(polygon->getPoint(0).x, 55.f, 1e-3f);
    // A copy: later poses do not move it.
    m_hero->findBone("arm")->setRotation(0.f);
    // Without this update the bone's world transform would stay old, and the check would pass even
    // for a polygon that follows the bone.
    m_hero->updateWorldTransform();
    EXPECT_NEAR(polygon->getPoint(0).x, 55.f, 1e-3f);

    PhysicsBody* body = UtilsGeneric::createPhysicsBodyForSlotWithBBAttachment("hit-body", m_hero);
    ASSERT_TRUE(body);
    ASSERT_EQ(body->getPoints().size(), 4u);
    // Reverse order: the box runs counter-clockwise, the body clockwise.
    EXPECT_EQ(body->getPoints().front(), Vec2(-50.f, 200.f));
    EXPECT_EQ(body->getPoints().back(), Vec2(-50.f, 0.f));
    // A negative area confirms the clockwise order for the whole outline and not just for the two
    // end points.
    EXPECT_LT(body->getSignedArea(), 0.f);
    EXPECT_EQ(body->getMaterial(), kPhysicsMaterialDefault);
    EXPECT_EQ(body->getOffset(), Vec2::ZERO);

    // Slots without a bounding box give the neutral answers.
    for (const char* slot : {"body", "eye", "nose"}) {
        EXPECT_EQ(UtilsGeneric::spBBRegionGetCenterPoint(slot, m_hero), Vec2::ZERO) << slot;
        EXPECT_EQ(UtilsGeneric::spCalcBBoxRect(slot, m_hero), Rect::ZERO) << slot;
        EXPECT_EQ(UtilsGeneric::spCreateSlotRegionPolygon(slot, m_hero), nullptr) << slot;
        EXPECT_EQ(UtilsGeneric::createPhysicsBodyForSlotWithBBAttachment(slot, m_hero), nullptr) << slot;
    }
}

TEST_F(SkeletonHelpers, HitAreasFollowTheAnimatedPose) {
    SkeletonAnimation* hero = addHero();
    frames(1);
    struct Case {
        const char* slot;
        Vec2 touch;
        bool inside;
    };
    // Subtract (320, 300) to get box coordinates: (300, 350) becomes (-20, 50), inside, while
    // (265, 470) becomes (-55, 170), just past the left edge at -50.
    const Case setup[] = {
        {"hit-body", {300, 350}, true},  {"hit-body", {265, 470}, false},
        {"hit-body", {400, 350}, false}, {"hit-arm", {50 + 320, 150 + 300}, true},
        {"body", {300, 350}, false},  // a region is no hit area
        {"nose", {300, 350}, false},
    };
    for (const Case& c : setup) {
        skeltest::TouchAt touch(c.touch);
        EXPECT_EQ(UtilsGeneric::spBBRegionContainsTouchLocation(c.slot, touch.get(), hero), c.inside)
            << c.slot;
    }
    // Half-way through "idle" the body leans 30 degrees to the left.
    hero->setAnimation(0, "idle", true);
    frames(15);
    skeltest::TouchAt leaning({265, 470});
    // The same touch as in the second row. Turned back by 30 degrees about the body bone at (0,
    // 100), the point (-55, 170) becomes about (-13, 188), which is inside the box.
    EXPECT_TRUE(UtilsGeneric::spBBRegionContainsTouchLocation("hit-body", leaning.get(), hero));
    // The node's own placement counts too.
    hero->setPosition(0, 0);
    // With the node at the origin the touch is at (265, 470) in its coordinates, far outside the
    // box.
    EXPECT_FALSE(UtilsGeneric::spBBRegionContainsTouchLocation("hit-body", leaning.get(), hero));
}

}  // namespace
