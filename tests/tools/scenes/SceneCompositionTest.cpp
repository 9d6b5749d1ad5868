// The weekday scenes composed for a phone held upright and a tablet, as the game lays them out with the
// in-game menu above and the day's character on the spine node: the character is the subject (at least
// 45 % of the design height), and no prop ("prop-*" pictures: the sun, clouds, trees, the day's landmark)
// lies over a menu button or near the character's head while it stands in its idle loop (the pose the child
// sees before Play and in every rest, and the one each exercise starts from; in the big moves the head
// passes in front of the props, which the character is drawn over).
#include "Classes/GameProfile.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Node.h"
#include "engine/scene/SceneReader.h"
#include "engine/services/FileUtils.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/ui/Button.h"
#include "helpers/svh-utils/UtilsGeneric.h"
#include "tests/support/GLTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace eng;

// The screen shapes the game supports, 640 design units wide: 3:4 (a tablet, 853 high), 9:16 (1138) and
// 9:19.5 (1387).
const Size kShapes[] = {{1536.f, 2048.f}, {1080.f, 1920.f}, {1080.f, 2340.f}};
// Taken of the fixed design height, not of the visible height, so the limit is the same on all
// three shapes: for a design height of 1136 the character must stand at least 511 units tall.
constexpr float kSubjectShare = 0.45f;  // of the design height
// Frames sampled over the idle loop when following the head, and the clearance kept round it.
constexpr int kFramesPerLoop = 12;
constexpr float kHeadClearance = 12.f;

// `level` is the scene's file name without ".csb"; `skeleton` is the name the character's skeleton
// is created by.
struct Day {
    const char* level;
    const char* skeleton;
};
const Day kDays[] = {{"sc-01-cat", "01-cat"},     {"sc-02-rabbit", "02-rabbit"}, {"sc-03-fox", "03-fox"},
                     {"sc-04-koala", "04-koala"}, {"sc-05-panda", "05-panda"},   {"sc-06-dog", "06-dog"},
                     {"sc-07-tiger", "07-tiger"}};

struct Box {
    std::string name;
    Rect rect;
};

// Maps two opposite corners of the node to the world and orders them with min and abs, so a
// mirrored node still gets a positive size. Two corners are enough for a node that is moved,
// scaled or mirrored, not for one turned by an odd angle.
Rect worldBox(const Node* node) {
    const Size size = node->getContentSize();
    const Vec2 a = node->convertToWorldSpace({0.f, 0.f}),
               b = node->convertToWorldSpace({size.width, size.height});
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// The same mapping for a rectangle given in the node's own space, such as a skeleton's bounds or
// its head box.
Rect worldRect(const Node* node, const Rect& local) {
    const Vec2 a = node->convertToWorldSpace(local.origin);
    const Vec2 b = node->convertToWorldSpace({local.getMaxX(), local.getMaxY()});
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// The smallest rectangle round both. A zero width in `a` means "nothing gathered yet", so a loop
// can start from a default Rect without pulling the result towards the origin. `b` gets no such
// check and must be a real box.
Rect united(const Rect& a, const Rect& b) {
    if (a.size.width <= 0.f) return b;
    const float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
    return Rect(x0, y0, std::max(a.getMaxX(), b.getMaxX()) - x0, std::max(a.getMaxY(), b.getMaxY()) - y0);
}

// The comparisons are strict, so boxes that only share an edge are apart: 0..10 and 10..20 do not
// overlap, 0..10 and 9..20 do.
bool overlaps(const Rect& a, const Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

// For failure messages only: the casts drop the fraction, so two boxes that overlap by less than a
// unit can read as if they just touched.
std::string describe(const Rect& r) {
    char text[80];
    std::snprintf(text, sizeof text, "[%d..%d x %d..%d]", int(r.getMinX()), int(r.getMaxX()),
                  int(r.getMinY()), int(r.getMaxY()));
    return text;
}

// A hidden node ends the walk for its whole subtree, as nothing below it is drawn. The walk goes
// on below a prop too, so a prop nested in another is listed on its own.
void collectProps(const Node* node, std::vector<Box>& props) {
    if (!node->isVisible()) return;
    if (node->getName().starts_with("prop-")) props.push_back({node->getName(), worldBox(node)});
    for (const Node* child : node->getChildren()) collectProps(child, props);
}

// Every button a player sees over the scene at some time (Play and Pause take turns) and the countdown.
std::vector<Box> menuBoxes(const Node* menu) {
    std::vector<Box> boxes;
    for (const char* name : {"sc-igm-home-btn", "sc-igm-play-btn", "sc-igm-pause-btn", "sc-igm-tr-back"})
        if (const Node* node = menu->findDescendantByName(name)) boxes.push_back({name, worldBox(node)});
    // A name not found in the menu is left out without a word, so the caller has to check the
    // count. Visibility is not looked at, because buttons that take turns must all be kept clear.
    return boxes;
}

class SceneCompositionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tovo::test::setUpDirectorForGL()) << "no headless GL context";
        // The search paths belong to a shared object, so they are copied before the pack's folders
        // are added, for TearDown to put back.
        m_savedPaths = FileUtils::getInstance()->getSearchPaths();
        const std::string pack = std::filesystem::absolute(TOVO_PACK_DIR).string();
        for (const char* path : {"res", "res/txtres"})
            FileUtils::getInstance()->addSearchPath(pack + "/" + path);
        Director::getInstance()->setContentScaleFactor(GameProfile::kContentScaleFactor);
        UtilsGeneric::selectedResource.skeletonScale = GameProfile::kSkeletonScale;
    }
    void TearDown() override {
        tovo::test::tearDownDirectorForGL();
        FileUtils::getInstance()->setSearchPaths(m_savedPaths);
    }

    // Replaces the Director's view by one of the given pixel size and returns the visible size in
    // design units. FIXED_WIDTH keeps the width and lets the height follow the frame's shape:
    // 1080x1920 gives 640 * 1920 / 1080, about 1138. The tests call it before they load a scene,
    // so that loading and measuring both happen on that screen.
    static Size useScreen(const Size& frame) {
        GLView* view = HeadlessGLView::create("pack-composition", frame);
        view->setDesignResolutionSize(GameProfile::kDesignWidth, GameProfile::kDesignHeight,
                                      ResolutionPolicy::FIXED_WIDTH);
        Director::getInstance()->setOpenGLView(view);
        return Director::getInstance()->getVisibleSize();
    }

    std::vector<std::string> m_savedPaths;
};

// Where the head box goes in the idle loop ("...-00-idle"), with the clearance round it.
Rect headReach(skel::SkeletonAnimation* skeleton) {
    // Stays empty when no animation name ends in "-00-idle", which the caller reports as a missing
    // idle animation.
    Rect reach;
    for (const auto& animation : skeleton->getSkeleton()->getData().animations) {
        if (!animation->name.ends_with("-00-idle")) continue;
        skeleton->setToSetupPose();
        skeleton->setAnimation(0, animation->name, true);
        // The lower bound of 0.1 s keeps the step above zero for an animation that is a single
        // pose. A loop of 3 s gives steps of 0.25 s.
        const float step = std::max(animation->getDuration(), 0.1f) / kFramesPerLoop;
        // Runs one pass more than there are steps, so both ends of the loop are sampled: 13 poses
        // for 12 steps. The first update advances by zero and only applies the starting pose.
        for (int i = 0; i <= kFramesPerLoop; ++i) {
            skeleton->update(i == 0 ? 0.f : step);
            reach = united(reach, worldRect(skeleton, UtilsGeneric::spCalcBBoxRect("head-box", skeleton)));
        }
    }
    // Must come before the clearance is added: an empty box would otherwise grow to 24 units wide
    // and get past the caller's check for a missing animation.
    if (reach.size.width <= 0.f) return reach;
    return Rect(reach.getMinX() - kHeadClearance, reach.getMinY() - kHeadClearance,
                reach.size.width + 2 * kHeadClearance, reach.size.height + 2 * kHeadClearance);
}

TEST_F(SceneCompositionTest, TheCharacterIsTheSubjectAndNoPropCoversItsHeadOrAButton) {
    for (const Size& frame : kShapes) {
        const Size visible = useScreen(frame);
        RefPtr<Node> menu(SceneReader::createNodeWithFile("ScIngameMenuNode.csb"));
        ASSERT_TRUE(menu);
        const std::vector<Box> buttons = menuBoxes(menu.get());
        // Shows that menuBoxes found all four names; a renamed button would otherwise drop out of
        // the checks below.
        ASSERT_EQ(buttons.size(), 4u);
        for (const Day& day : kDays) {
            SCOPED_TRACE(std::string(day.level) + " on 640x" + std::to_string(int(visible.height)));
            RefPtr<Node> root(SceneReader::createNodeWithFile(std::string(day.level) + ".csb"));
            ASSERT_TRUE(root);
            Node* place = root->getChildByName("spine-node");
            ASSERT_TRUE(place);
            skel::SkeletonAnimation* skeleton = UtilsGeneric::createSkeletonAnimation(day.skeleton);
            ASSERT_TRUE(skeleton && skeleton->isLoaded()) << day.skeleton;
            // The skeleton has to hang on its place before anything is measured, since world
            // positions go through the transforms of its parents. From here on it lives as long as
            // `root` holds the tree.
            place->addChild(skeleton);

            // The bounds are computed from the bones' world transforms, so these are brought up to
            // date after the pose is reset and before anything is read.
            skeleton->setToSetupPose();
            skeleton->updateWorldTransform();
            const Rect standing = worldRect(skeleton, skeleton->getSkeletonBounds());
            EXPECT_GE(standing.size.height, kSubjectShare * GameProfile::kDesignHeight)
                << "the character stands " << standing.size.height << " units tall";
            // The buttons are checked against the head in this standing pose, without clearance;
            // the props below are checked against its reach over the whole idle loop.
            const Rect head = worldRect(skeleton, UtilsGeneric::spCalcBBoxRect("head-box", skeleton));
            ASSERT_GT(head.size.width, 0.f) << "no head box";
            EXPECT_GE(standing.getMinY(), 0.f) << "the feet leave the screen";
            for (const Box& button : buttons)
                EXPECT_FALSE(overlaps(head, button.rect))
                    << "the head " << describe(head) << " under " << button.name;

            // headReach plays the animation and leaves the skeleton in another pose, so it runs
            // after the standing pose has been measured.
            const Rect reach = headReach(skeleton);
            ASSERT_GT(reach.size.width, 0.f) << "no idle animation";
            std::vector<Box> props;
            collectProps(root.get(), props);
            // With no props the loop below would check nothing and pass, for example after the
            // "prop-" names had changed.
            EXPECT_FALSE(props.empty()) << "a lawn without props";
            for (const Box& prop : props) {
                EXPECT_FALSE(overlaps(prop.rect, reach))
                    << prop.name << " " << describe(prop.rect) << " behind the head " << describe(reach);
                for (const Box& button : buttons)
                    EXPECT_FALSE(overlaps(prop.rect, button.rect))
                        << prop.name << " " << describe(prop.rect) << " under " << button.name;
            }
        }
    }
}

// The world box of the picture a slot shows (empty when it shows none).
Rect slotBox(skel::SkeletonAnimation* skeleton, const std::string& slotName) {
    // An unknown slot, a slot with no attachment and an attachment other than a region all end in
    // the empty Rect, so callers that need a picture check the width.
    const skel::Slot* slot = skeleton->findSlot(slotName);
    const auto* region = slot ? dynamic_cast<const skel::RegionAttachment*>(slot->getAttachment()) : nullptr;
    if (region == nullptr) return Rect();
    float corners[8];
    // Fills x and y in turn for the four corners, in the skeleton's space. All four are mapped to
    // the world, so a rotated picture is enclosed completely.
    region->computeWorldVertices(slot->getBone(), corners);
    Rect box;
    for (int i = 0; i < 8; i += 2) {
        const Vec2 p = skeleton->convertToWorldSpace({corners[i], corners[i + 1]});
        // Each corner gets a tiny size because united() takes zero width for "nothing yet": with
        // bare points each corner would replace the one before, and only the last would remain.
        box = united(box, Rect(p.x, p.y, 0.01f, 0.01f));
    }
    return box;
}

TEST_F(SceneCompositionTest, OnTheSelectorTheButterflyAndThePropsKeepOffTheNamesAndEachAnimalHasItsShadow) {
    for (const Size& frame : kShapes) {
        const Size visible = useScreen(frame);
        for (const char* animation : {"active", "active-eng"}) {
            SCOPED_TRACE(std::string(animation) + " on 640x" + std::to_string(int(visible.height)));
            RefPtr<Node> root(SceneReader::createNodeWithFile("sc-00-selector.csb"));
            ASSERT_TRUE(root);
            Node* place = root->getChildByName("spine-node");
            ASSERT_TRUE(place);
            skel::SkeletonAnimation* screen = UtilsGeneric::createSkeletonAnimation("00-screen");
            skel::SkeletonAnimation* butterfly = UtilsGeneric::createSkeletonAnimation("tiger");
            ASSERT_TRUE(screen && butterfly);
            place->addChild(screen);
            place->addChild(butterfly);
            // Comes before the slots are measured, because slotBox reads the picture and the bone
            // position of the current pose.
            UtilsGeneric::spResetSkeletonAnimationTo(screen, animation);

            std::vector<Box> names;
            for (int day = 1; day <= 7; ++day) {
                const std::string slot = "day-" + std::to_string(day);
                names.push_back({slot, slotBox(screen, slot)});
                // An empty box would make the overlap checks below meaningless, so a day without a
                // name picture stops the test here.
                ASSERT_GT(names.back().rect.size.width, 0.f) << slot;
            }
            // The butterfly's whole flight, frame by frame.
            butterfly->setAnimation(0, "active", false);
            const skel::Animation* flight = butterfly->findAnimation("active");
            ASSERT_TRUE(flight);
            // Steps at 30 frames a second. The extra 0.01 s keeps rounding in the summed `t` from
            // losing the last frame: a flight of 2 s is checked 61 times, at 0, 1/30 and so on up
            // to 2.
            for (float t = 0.f; t <= flight->getDuration() + 0.01f; t += 1.f / 30.f) {
                // `t` starts at exactly zero, so the comparison holds on the first pass only; that
                // pass applies the opening pose without advancing, and `t` stays equal to the
                // animation's time.
                butterfly->update(t == 0.f ? 0.f : 1.f / 30.f);
                const Rect wings = worldRect(butterfly, butterfly->getSkeletonBounds());
                for (const Box& name : names)
                    EXPECT_FALSE(overlaps(wings, name.rect))
                        << "at " << t << " s the butterfly " << describe(wings) << " covers " << name.name;
            }
            // Where it settles it covers no animal either.
            const Rect resting = worldRect(butterfly, butterfly->getSkeletonBounds());
            // The loop above has brought the unlooped flight to its end, so the butterfly is
            // measured in its final pose. On the way there it may pass over the animals, but not
            // over the names.
            for (int animal = 1; animal <= 7; ++animal) {
                const Rect figure = slotBox(screen, "animal-" + std::to_string(animal));
                EXPECT_FALSE(overlaps(resting, figure))
                    << "the butterfly settles " << describe(resting) << " over animal-" << animal << " "
                    << describe(figure);
            }
            // The meadow's props clear of the buttons, the animals and their names.
            std::vector<Box> keepClear = names;
            // Found by name whether shown or hidden, so the two sound buttons are both kept clear.
            // A button the scene lacks is passed over.
            for (const char* button : {"sc-001-about", "sc-001-sound-on", "sc-001-sound-off"})
                if (const Node* node = root->getChildByName(button))
                    keepClear.push_back({button, worldBox(node)});
            for (int animal = 1; animal <= 7; ++animal) {
                const std::string slot = "animal-" + std::to_string(animal);
                keepClear.push_back({slot, slotBox(screen, slot)});
            }
            std::vector<Box> props;
            collectProps(root.get(), props);
            EXPECT_FALSE(props.empty()) << "a meadow without props";
            for (const Box& prop : props)
                for (const Box& other : keepClear)
                    EXPECT_FALSE(overlaps(prop.rect, other.rect))
                        << prop.name << " " << describe(prop.rect) << " over " << other.name << " "
                        << describe(other.rect);
            // One shadow under each animal's feet, and under no other's.
            for (int animal = 1; animal <= 7; ++animal) {
                const Rect shadow = slotBox(screen, "shadow-" + std::to_string(animal));
                ASSERT_GT(shadow.size.width, 0.f) << "no shadow-" << animal;
                for (int other = 1; other <= 7; ++other) {
                    // The bone's origin stands for the animal's feet. It is in the skeleton's
                    // space and must be mapped to the world, where the shadow's box already is.
                    const skel::Bone* bone = screen->findBone("animal-" + std::to_string(other));
                    ASSERT_TRUE(bone);
                    const Vec2 feet = screen->convertToWorldSpace({bone->getWorldX(), bone->getWorldY()});
                    // One comparison covers both rules: the point must lie in the shadow when the
                    // numbers match and outside it for the six other animals. Shadow 3 has to
                    // contain the feet of animal 3 and miss those of 1, 2 and 4 to 7.
                    EXPECT_EQ(shadow.containsPoint(feet), other == animal)
                        << "shadow-" << animal << " " << describe(shadow) << " and the feet of animal-"
                        << other;
                }
            }
        }
    }
}

}  // namespace
