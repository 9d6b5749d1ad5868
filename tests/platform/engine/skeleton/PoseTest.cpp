// Posing: world transforms through the bone chain, attachment geometry, key sampling, skins, polygons.
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Polygon.h"
#include "engine/skeleton/Skeleton.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SkeletonFixture.h"

namespace {

using namespace eng::skel;

float sideLength(const float* v, int i, int j) {
    return std::hypot(v[2 * j] - v[2 * i], v[2 * j + 1] - v[2 * i + 1]);
}

TEST(Pose, WorldTransformsComposeThroughTheChain) {
    Skeleton skeleton(skeltest::heroData());
    const Bone* arm = skeleton.findBone("arm");
    ASSERT_TRUE(arm);
    // Arm: 50 right of the body (itself 100 up), turned 90 degrees, stretched 2x along its own x.
    EXPECT_NEAR(arm->getWorldX(), 50.f, 1e-4f);
    EXPECT_NEAR(arm->getWorldY(), 100.f, 1e-4f);
    EXPECT_NEAR(arm->getA(), 0.f, 1e-6f);
    EXPECT_NEAR(arm->getB(), -1.f, 1e-6f);
    EXPECT_NEAR(arm->getC(), 2.f, 1e-6f);
    EXPECT_NEAR(arm->getD(), 0.f, 1e-6f);

    // Turning the body turns the arm about the body's origin.
    skeleton.findBone("body")->setRotation(90.f);
    skeleton.updateWorldTransform();
    EXPECT_NEAR(arm->getWorldX(), 0.f, 1e-4f);
    EXPECT_NEAR(arm->getWorldY(), 150.f, 1e-4f);
    EXPECT_FLOAT_EQ(arm->getAppliedRotation(), 90.f);

    // The arm's box, in the skeleton's coordinates.
    skeleton.setBonesToSetupPose();
    skeleton.updateWorldTransform();
    const Slot* hit = skeleton.findSlot("hit-arm");
    ASSERT_TRUE(hit && hit->getAttachment());
    ASSERT_EQ(hit->getAttachment()->getType(), AttachmentType::BoundingBox);
    std::vector<float> world;
    static_cast<const BoundingBoxAttachment*>(hit->getAttachment())
        ->computeWorldVertices(hit->getBone(), world);
    const std::vector<float> expected = {55, 100, 55, 180, 45, 180, 45, 100};
    ASSERT_EQ(world.size(), expected.size());
    for (size_t i = 0; i < world.size(); ++i) EXPECT_NEAR(world[i], expected[i], 1e-3f) << i;
}

TEST(Pose, RegionCornersFollowAttachmentAndBone) {
    Skeleton skeleton(skeltest::heroData());
    const Slot* slot = skeleton.findSlot("arm");
    auto* arm = static_cast<const RegionAttachment*>(slot->getAttachment());
    float v[8];
    arm->computeWorldVertices(slot->getBone(), v);
    // Centre: the attachment offset (10, 0) through the arm bone.
    EXPECT_NEAR((v[0] + v[4]) / 2, 50.f, 1e-3f);
    EXPECT_NEAR((v[1] + v[5]) / 2, 120.f, 1e-3f);
    // The picture is turned onto the bone's y axis (unstretched) and its height onto the bone's x (2x).
    EXPECT_NEAR(sideLength(v, 0, 3), 8.f, 1e-3f);
    EXPECT_NEAR(sideLength(v, 0, 1), 48.f, 1e-3f);
}

TEST(Pose, SamplesKeysLinearlyOrStepped) {
    auto data = skeltest::heroData();
    Skeleton skeleton(data);
    const Animation* idle = data->findAnimation("idle");
    const Animation* jump = data->findAnimation("jump");
    struct Case {
        const Animation* anim;
        float time;
        const char* bone;
        float rotation, y, scaleX, scaleY;
    };
    const Case cases[] = {
        {idle, 0.25f, "body", 15.f, 100.f, 1.f, 1.f},
        {idle, 0.5f, "body", 30.f, 100.f, 1.f, 1.f},
        {idle, 0.75f, "body", 15.f, 100.f, 1.f, 1.f},
        {idle, 1.f, "body", 0.f, 100.f, 1.f, 1.f},
        {idle, 5.f, "body", 0.f, 100.f, 1.f, 1.f},  // after the last key: its value
        {jump, 0.25f, "root", 0.f, 50.f, 1.f, 1.f},
        {jump, 0.75f, "root", 0.f, 100.f, 1.f, 1.f},  // stepped key holds
        {jump, 1.f, "root", 0.f, 0.f, 1.f, 1.f},
        {jump, 0.5f, "arm", 90.f, 0.f, 3.f, 0.75f},  // factors times the setup scale (2, 1)
    };
    for (const Case& c : cases) {
        skeleton.setToSetupPose();
        c.anim->apply(skeleton, c.time);
        const Bone* bone = skeleton.findBone(c.bone);
        EXPECT_NEAR(bone->getRotation(), c.rotation, 1e-4f) << c.anim->name << " @" << c.time;
        EXPECT_NEAR(bone->getY(), c.y, 1e-4f) << c.anim->name << " @" << c.time;
        EXPECT_NEAR(bone->getScaleX(), c.scaleX, 1e-4f) << c.anim->name << " @" << c.time;
        EXPECT_NEAR(bone->getScaleY(), c.scaleY, 1e-4f) << c.anim->name << " @" << c.time;
    }
}

TEST(Pose, AttachmentKeysSkinsAndSlotsByName) {
    auto data = skeltest::heroData();
    Skeleton skeleton(data);
    Slot* eye = skeleton.findSlot("eye");
    ASSERT_TRUE(eye);
    EXPECT_EQ(eye->getAttachment(), nullptr);
    const Animation* blink = data->findAnimation("blink");
    auto shown = [&](float t) {
        blink->apply(skeleton, t);
        return eye->getAttachment() ? eye->getAttachment()->getName() : std::string("-");
    };
    EXPECT_EQ(shown(0.1f), "eye-open");
    EXPECT_EQ(shown(0.3f), "eye-shut");
    EXPECT_EQ(shown(0.5f), "-");

    EXPECT_TRUE(skeleton.setAttachment("eye", "eye-open"));
    EXPECT_FALSE(skeleton.setAttachment("eye", "arm"));  // another slot's attachment
    EXPECT_FALSE(skeleton.setAttachment("nose", "eye-open"));
    EXPECT_EQ(eye->getAttachment()->getName(), "eye-open");

    // A skin swaps same-named attachments; names it lacks fall back to the default skin.
    ASSERT_TRUE(skeleton.setSkin("sleepy"));
    auto* region = static_cast<const RegionAttachment*>(eye->getAttachment());
    EXPECT_EQ(region->getRegion().name, "eye-shut");
    EXPECT_TRUE(skeleton.setAttachment("eye", "eye-shut"));
    EXPECT_FALSE(skeleton.setSkin("party"));
    EXPECT_TRUE(skeleton.setAttachment("eye", ""));
    EXPECT_EQ(eye->getAttachment(), nullptr);
}

TEST(PolygonTest, EvenOddContainment) {
    // A five-pointed star drawn in one stroke: its centre is crossed twice, so even-odd leaves it out.
    std::vector<float> star;
    for (int i = 0; i < 5; ++i) {
        const float a = eng::kPi / 2 + static_cast<float>(i) * 4.f * eng::kPi / 5.f;
        star.push_back(100 * std::cos(a));
        star.push_back(100 * std::sin(a));
    }
    const Polygon p(star);
    EXPECT_FALSE(p.containsPoint(0, 0));
    EXPECT_TRUE(p.containsPoint(0, 80));    // top point
    EXPECT_FALSE(p.containsPoint(0, 120));  // above it
    EXPECT_FALSE(p.containsPoint(60, 60));  // between two points

    // A concave U: inside the arms, not in the notch.
    const Polygon u({0, 0, 30, 0, 30, 30, 20, 30, 20, 10, 10, 10, 10, 30, 0, 30});
    EXPECT_TRUE(u.containsPoint(5, 25));
    EXPECT_TRUE(u.containsPoint(25, 25));
    EXPECT_FALSE(u.containsPoint(15, 25));
    EXPECT_TRUE(u.containsPoint(15, 5));

    EXPECT_FALSE(Polygon({0, 0, 10, 10}).containsPoint(5, 5));
    EXPECT_FALSE(Polygon().containsPoint(0, 0));
}

}  // namespace
