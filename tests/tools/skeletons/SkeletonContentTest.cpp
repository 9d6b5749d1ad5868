// What the levels ask of the pack's skeletons: every programme animation with the events the exercise
// scene counts and speaks by, clean loops, an idle that blinks, and the selector's and boot screen's parts.
#include "Classes/SoundNames.h"
#include "Classes/SportLevelDesc.h"
#include "PackSkeletons.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/AnimationState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace eng::skel;
using packtest::loadPackSkeleton;

// Loads skeletons from the pack and checks their parsed data and computed poses without drawing
// anything. The programme tests take skeleton and animation names from the level descriptions and
// hold events, durations and poses against limits; the others look up fixed names. Where world
// positions matter, an animation is first applied to a fresh Skeleton and the world transforms are
// updated before anything is read.
constexpr float kStep = 20.f;        // seconds of every exercise step
constexpr float kLastSpoken = 1.5f;  // a voice line starts only while more than this is left of the step

// Ties filling and deleting the descriptions to a scope, so they are released even when an ASSERT
// leaves the test early. References into the map must not outlive this object.
struct Programmes {
    SportLevelDescMap map;
    Programmes() { fillSportLevelDescs(map); }
    ~Programmes() { deleteSportLevelDescs(map); }
};

// The numbered cue lines of each day: the items of the selector's preload list of the form "DAY-N-k".
const std::map<std::string, std::set<std::string>>& cueLinesByDay() {
    static const std::map<std::string, std::set<std::string>> table = [] {
        std::map<std::string, std::set<std::string>> t;
        for (const std::string name : GameSounds::kSelectorPreloadSamples) {
            const size_t first = name.find('-'), second = name.find('-', first + 1);
            if (second != std::string::npos && name.compare(first, 3, "-o-") != 0)
                t[name.substr(0, first)].insert(name);
        }
        return t;
    }();
    return table;
}

std::string dayPrefix(const SportLevelDesc& programme) {
    // Needs at least one action. The text before the first dash is the day, so "vt-1" gives "vt",
    // which must be a key of the cue table.
    const std::string& first = programme.actions.front().voice;  // "p-1", "vt-1", ...
    return first.substr(0, first.find('-'));
}

TEST(PackSkeletonContent, ProgrammeAnimationsCarryTheEventsTheExerciseSceneListensFor) {
    Programmes programmes;
    ASSERT_EQ(programmes.map.size(), 7u);
    for (const auto& [level, programme] : programmes.map) {
        SCOPED_TRACE(level);
        auto loaded = loadPackSkeleton(programme->skeleton);
        ASSERT_TRUE(loaded.data) << loaded.error;
        const std::string day = dayPrefix(*programme);
        std::set<std::string> cueLines;
        std::set<std::string> names{programme->idleAnimation};
        for (const ActionDesc& step : programme->actions) names.insert(step.animation);
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const Animation* anim = loaded.data->findAnimation(name);
            ASSERT_NE(anim, nullptr) << "missing animation";
            const float d = anim->getDuration();
            EXPECT_GE(d, 1.f);
            EXPECT_LE(d, 3.2f);
            // The cue period loop-end sets: the scene's default four, or a cycle longer than the step, in which
            // each cue speaks once, in the loop it names, and loop-end (a voice cue by the scene's rule) never
            // matches itself.
            int period = 4;
            for (const SkeletonEvent& e : anim->events)
                if (e.getName() == "loop-end" && e.getIntValue() != 0) period = e.getIntValue();
            int loopEnds = 0, cues = 0;
            for (const SkeletonEvent& e : anim->events) {
                if (e.getName() == "loop-end") {
                    ++loopEnds;
                    EXPECT_FLOAT_EQ(e.getTime(), d) << "loop-end must close the loop";
                    if (e.getIntValue() != 0) {
                        EXPECT_GT((e.getIntValue() - 1) * d, kStep) << "a cue period within the step";
                    }
                    continue;
                }
                ++cues;
                if (e.getFloatValue() <= 0.01f) {
                    // A voice cue: the line's name, spoken in loop i of every period.
                    EXPECT_EQ(e.getFloatValue(), 0.f);
                    EXPECT_GE(e.getIntValue(), 1);
                    EXPECT_LE(e.getIntValue(), period);
                    EXPECT_LT((e.getIntValue() - 1) * d + e.getTime(), kStep - kLastSpoken) << e.getName() << " is never reached";
                    cueLines.insert(e.getName());
                } else {
                    // A random-line cue: drawn once, when the loop count equals its int.
                    EXPECT_GE(e.getIntValue(), 1);
                    EXPECT_LT(e.getIntValue() * d + e.getTime(), kStep - kLastSpoken) << "random cue never reached";
                }
            }
            EXPECT_EQ(loopEnds, 1);
            if (name == programme->idleAnimation) {
                EXPECT_EQ(cues, 0) << "the rest steps stay quiet";
            } else {
                EXPECT_GE(cues, 1) << "an exercise without a single cue";
            }
        }
        EXPECT_EQ(cueLines, cueLinesByDay().at(day)) << "the day's cue lines, each spoken somewhere";
    }
}

// Pose of every bone (world transform) after applying `anim` at `time` to a fresh setup pose.
std::vector<float> poseAt(const std::shared_ptr<SkeletonData>& data, const Animation& anim, float time) {
    Skeleton skeleton(data);
    anim.apply(skeleton, time);
    skeleton.updateWorldTransform();
    std::vector<float> out;
    // Six floats per bone, four matrix entries and then the position. The loop test relies on this
    // layout when it picks a tolerance by i % 6.
    for (const Bone& b : skeleton.getBones())
        out.insert(out.end(), {b.getA(), b.getB(), b.getC(), b.getD(), b.getWorldX(), b.getWorldY()});
    return out;
}

TEST(PackSkeletonContent, LoopingAnimationsEndInTheirFirstPoseAndIdlesBlink) {
    Programmes programmes;
    for (const auto& [level, programme] : programmes.map) {
        // Loaded at scale 1 instead of the default 0.3125, so the position tolerance below is in
        // unscaled skeleton units.
        auto loaded = loadPackSkeleton(programme->skeleton, 1.f);
        ASSERT_TRUE(loaded.data) << loaded.error;
        for (const auto& anim : loaded.data->animations) {
            SCOPED_TRACE(programme->skeleton + " " + anim->getName());
            const auto first = poseAt(loaded.data, *anim, 0.f);
            const auto last = poseAt(loaded.data, *anim, anim->getDuration());
            ASSERT_EQ(first.size(), last.size());
            float worst = 0.f;
            for (size_t i = 0; i < first.size(); ++i) {
                const float tolerance = (i % 6) < 4 ? 0.01f : 1.f;  // matrix entries, then skeleton units
                // Dividing by the tolerance gives both kinds of value the same limit of 1: a
                // matrix entry off by 0.005 counts 0.5, a position off by 2 units counts 2 and
                // fails.
                worst = std::max(worst, std::fabs(first[i] - last[i]) / tolerance);
            }
            EXPECT_LE(worst, 1.f) << "the loop jumps";
            // Something moves: some eighth of the loop differs from its start.
            float moved = 0.f;
            // Start and end are left out because they have just been shown to match. A 2 s loop is
            // sampled every 0.25 s, from 0.25 to 1.75.
            for (int k = 1; k < 8; ++k) {
                const auto pose = poseAt(loaded.data, *anim, anim->getDuration() * float(k) / 8.f);
                for (size_t i = 0; i < first.size(); ++i) moved = std::max(moved, std::fabs(first[i] - pose[i]));
            }
            EXPECT_GT(moved, 0.02f) << "a still picture";
        }
        const Animation* idle = loaded.data->findAnimation(programme->idleAnimation);
        ASSERT_NE(idle, nullptr);
        std::set<std::string> eyes;
        for (const auto& tl : idle->attachments)
            if (loaded.data->slots[tl.slot].name == "eyes") eyes.insert(tl.names.begin(), tl.names.end());
        EXPECT_TRUE(eyes.count("eyes-closed") && eyes.count("eyes")) << programme->skeleton << " idle does not blink";
    }
}

// Where two posed skeletons are drawn differently: the first slot whose attachment, corners (within
// `tolerance` units) or colour differ, or "" when they look the same.
std::string firstDrawnDifference(const Skeleton& got, const Skeleton& want, float tolerance) {
    auto picture = [](const Slot& slot) {
        std::vector<float> v;
        const Attachment* a = slot.getAttachment();
        if (a && a->getType() == AttachmentType::Region) {
            v.resize(8);
            static_cast<const RegionAttachment*>(a)->computeWorldVertices(slot.getBone(), v.data());
        }
        const eng::Color4F& c = slot.getColor();
        v.insert(v.end(), {c.r, c.g, c.b, c.a});
        return std::pair{a ? a->getName() : std::string("(empty)"), v};
    };
    for (size_t i = 0; i < got.getSlots().size(); ++i) {
        const auto [gotName, gotCorners] = picture(got.getSlots()[i]);
        const auto [wantName, wantCorners] = picture(want.getSlots()[i]);
        const std::string slot = got.getSlots()[i].getData().name;
        if (gotName != wantName) return slot + " shows " + gotName + " instead of " + wantName;
        for (size_t k = 0; k < gotCorners.size() && k < wantCorners.size(); ++k)
            if (std::fabs(gotCorners[k] - wantCorners[k]) > tolerance)
                return slot + " drawn " + std::to_string(gotCorners[k] - wantCorners[k]) + " off";
        if (gotCorners.size() != wantCorners.size()) return slot + " differs";
    }
    return "";
}

// The exercise scene sets each step's animation on the track without resetting the skeleton, so every
// animation must pose all that any other one moves: played in order, each step starts exactly as that
// animation starts from the setup pose.
TEST(PackSkeletonContent, EachStepOfAProgrammePlayedInOrderStartsFromItsOwnFirstPose) {
    constexpr float kFrame = 1.f / 30.f;
    Programmes programmes;
    for (const auto& [level, programme] : programmes.map) {
        SCOPED_TRACE(level);
        auto loaded = loadPackSkeleton(programme->skeleton);
        ASSERT_TRUE(loaded.data) << loaded.error;
        Skeleton played(loaded.data);
        AnimationState state(loaded.data);
        std::vector<std::pair<std::string, float>> steps{{programme->idleAnimation, 3.f}};
        for (const ActionDesc& step : programme->actions) steps.emplace_back(step.animation, step.duration);
        std::string previous = "the setup pose";
        for (const auto& [name, seconds] : steps) {
            ASSERT_NE(state.setAnimation(0, name, true), nullptr) << name;
            state.update(0.f);
            state.apply(played);
            played.updateWorldTransform();
            Skeleton fresh(loaded.data);
            loaded.data->findAnimation(name)->apply(fresh, 0.f);
            fresh.updateWorldTransform();
            const std::string difference = firstDrawnDifference(played, fresh, 0.05f);
            EXPECT_EQ(difference, "") << name << " after " << previous;
            if (!difference.empty()) break;  // one report a programme
            for (float t = 0.f; t < seconds; t += kFrame) {
                state.update(kFrame);
                state.apply(played);
            }
            previous = name;
        }
    }
}

// Axis-aligned bounds of a bounding-box slot in the setup pose of the first frame of `anim`.
struct Box {
    float minX, minY, maxX, maxY;
    // The comparisons are strict, so boxes that merely share an edge do not overlap.
    bool overlaps(const Box& o) const { return minX < o.maxX && o.minX < maxX && minY < o.maxY && o.minY < maxY; }
};

TEST(PackSkeletonContent, SelectorShowsSevenSeparateAreasAndNamesTheDaysInEitherLanguage) {
    auto loaded = loadPackSkeleton("00-screen");
    ASSERT_TRUE(loaded.data) << loaded.error;
    const Animation* ru = loaded.data->findAnimation("active");
    const Animation* en = loaded.data->findAnimation("active-eng");
    ASSERT_TRUE(ru && en);
    Skeleton skeleton(loaded.data);
    ru->apply(skeleton, 0.f);
    skeleton.updateWorldTransform();
    std::vector<Box> boxes;
    for (int day = 1; day <= 7; ++day) {
        const std::string name = "select-bb-" + std::to_string(day);
        Slot* slot = skeleton.findSlot(name);
        ASSERT_NE(slot, nullptr) << name;
        ASSERT_NE(slot->getAttachment(), nullptr) << name;
        ASSERT_EQ(slot->getAttachment()->getType(), AttachmentType::BoundingBox) << name;
        std::vector<float> v;
        static_cast<const BoundingBoxAttachment*>(slot->getAttachment())->computeWorldVertices(slot->getBone(), v);
        // Starts inverted so that the first vertex sets all four bounds. If there were no vertices
        // it would stay inverted, and the width check below would fail.
        Box b{1e9f, 1e9f, -1e9f, -1e9f};
        for (size_t i = 0; i + 1 < v.size(); i += 2)
            b = {std::min(b.minX, v[i]), std::min(b.minY, v[i + 1]), std::max(b.maxX, v[i]), std::max(b.maxY, v[i + 1])};
        // Inside the 640 x 1136 design screen around the node (0.3125 scale), away from its edges.
        EXPECT_GE(b.minX, -320.f) << name;
        EXPECT_LE(b.maxX, 320.f) << name;
        // The limit is 539.6 of 568 units, which leaves 28.4 units free at the bottom and, by the
        // next check, at the top.
        EXPECT_GE(b.minY, -568.f * 0.95f) << name;
        EXPECT_LE(b.maxY, 568.f * 0.95f) << name;
        EXPECT_GE(b.maxX - b.minX, 110.f) << name << " too small for a child's finger";
        // Comparing each area with the earlier ones covers every pair once.
        for (const Box& other : boxes) EXPECT_FALSE(b.overlaps(other)) << name << " overlaps an earlier day";
        boxes.push_back(b);
    }
    // The first frame names the days in the animation's language.
    for (const auto& [anim, lang] : {std::pair{ru, "ru"}, std::pair{en, "en"}}) {
        Skeleton s(loaded.data);
        // Only attachment names are read from this skeleton, so its world transforms need no
        // update.
        anim->apply(s, 0.f);
        for (int day = 1; day <= 7; ++day) {
            const Slot* slot = s.findSlot("day-" + std::to_string(day));
            ASSERT_TRUE(slot && slot->getAttachment());
            EXPECT_EQ(slot->getAttachment()->getName(), std::string("day-") + lang + "-" + std::to_string(day));
        }
    }
}

TEST(PackSkeletonContent, GreetersAndBootLogoHaveTheirAnimations) {
    // These are files of their own in the pack: "cat" loads cat.json, not the 01-cat.json of the
    // programme.
    const struct {
        const char* skeleton;
        const char* animation;
        float minSeconds, maxSeconds;
    } cases[] = {
        {"tiger", "active", 0.5f, 4.f},
        {"cat", "active", 0.5f, 4.f},
        {"bootscreen", "animation", 2.f, 3.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skeleton);
        auto loaded = loadPackSkeleton(c.skeleton);
        ASSERT_TRUE(loaded.data) << loaded.error;
        const Animation* anim = loaded.data->findAnimation(c.animation);
        ASSERT_NE(anim, nullptr);
        EXPECT_GE(anim->getDuration(), c.minSeconds);
        EXPECT_LE(anim->getDuration(), c.maxSeconds);
    }
}

}  // namespace
