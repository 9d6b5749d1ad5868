// The skeletons the game loads, with the animations, hit areas and cue events it relies on.
#include "PackCheck.h"

#include "Classes/GameProfile.h"
#include "Classes/SportLevelDesc.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"

#include <memory>
#include <string>
#include <vector>

namespace tovo::packcheck {
namespace {

using eng::skel::SkeletonData;

constexpr float kSkeletonScale = GameProfile::kSkeletonScale;  // the scale the game loads skeletons at
constexpr float kVoiceCueMaxFloat = 0.01f;  // events with a float up to this are voice cues
constexpr const char* kLoopEnd = "loop-end";

std::string jsonFile(const std::string& name) {
    return "spine/" + name + ".json";
}

}  // namespace

std::vector<SkeletonNeeds> skeletonTable() {
    std::vector<SkeletonNeeds> table;
    SportLevelDescMap programmes;
    fillSportLevelDescs(programmes);
    for (const auto& [level, programme] : programmes) {
        SkeletonNeeds needs{programme->skeleton, {programme->idleAnimation}, {}, true, programme->idleAnimation};
        for (const ActionDesc& step : programme->actions) needs.animations.push_back(step.animation);
        table.push_back(std::move(needs));
    }
    deleteSportLevelDescs(programmes);
    SkeletonNeeds screen{"00-screen", {"active", "active-eng"}, {}, false};
    for (int i = 1; i <= 7; ++i) screen.hitAreas.push_back("select-bb-" + std::to_string(i));
    table.push_back(std::move(screen));
    table.push_back({"tiger", {"active"}, {}, false});
    table.push_back({"cat", {"active"}, {}, false});
    table.push_back({"bootscreen", {"animation"}, {}, false});
    return table;
}

namespace {

bool isBoundingBox(const SkeletonData& data, int slot, const std::string& attachment) {
    if (attachment.empty() || data.defaultSkin == nullptr) return false;
    const eng::skel::Attachment* found = data.defaultSkin->getAttachment(slot, attachment);
    return found != nullptr && found->getType() == eng::skel::AttachmentType::BoundingBox;
}

// A hit area is a slot that holds a bounding box, in its setup pose or from the first key of one of the
// skeleton's animations (the selector poses its picture at the first frame of its animation).
bool hasBoundingBox(const SkeletonData& data, int slot) {
    if (isBoundingBox(data, slot, data.slots[static_cast<size_t>(slot)].attachmentName)) return true;
    for (const auto& animation : data.animations)
        for (const auto& timeline : animation->attachments)
            if (timeline.slot == slot && !timeline.names.empty() && isBoundingBox(data, slot, timeline.names.front()))
                return true;
    return false;
}

// Collects the voice lines of an animation's cue events. An exercise animation must send "loop-end" once
// per loop: the exercise scene counts loops by it to time every cue and random line.
void checkCueEvents(const std::string& file, const eng::skel::Animation& animation, bool exercise,
                    std::set<std::string>& cueLines, Report& report) {
    int loopEnds = 0;
    for (const eng::skel::SkeletonEvent& event : animation.events) {
        const std::string& name = event.getName();
        if (name == kLoopEnd) {
            ++loopEnds;
            continue;
        }
        if (event.getFloatValue() <= kVoiceCueMaxFloat) cueLines.insert(name);
    }
    if (exercise && loopEnds != 1)
        report.fail(file, "animation '" + animation.getName() + "' sends '" + kLoopEnd + "' " +
                              std::to_string(loopEnds) + " times a loop (once expected)");
}

}  // namespace

std::set<std::string> checkSkeletons(Report& report) {
    std::set<std::string> cueLines;
    for (const SkeletonNeeds& needs : skeletonTable()) {
        const std::string file = jsonFile(needs.name);
        report.checked();
        const eng::Result<eng::skel::SkeletonFiles> files =
            eng::skel::loadSkeletonFiles(file, "spine/" + needs.name + ".atlas", kSkeletonScale);
        if (!files || !files->data) {
            report.fail(file, "does not load (with its .atlas)");
            continue;
        }
        const std::shared_ptr<const SkeletonData>& data = files->data;
        const std::vector<eng::RefPtr<eng::Texture2D>>& pages = files->pages;
        for (size_t i = 0; i < pages.size(); ++i)
            if (!pages[i]) report.fail(file, "atlas page " + std::to_string(i) + " does not load");
        std::set<std::string> seen;
        for (const std::string& animationName : needs.animations) {
            if (!seen.insert(animationName).second) continue;
            report.checked();
            const eng::skel::Animation* animation = data->findAnimation(animationName);
            if (animation == nullptr) {
                report.fail(file, "no animation '" + animationName + "'");
                continue;
            }
            if (needs.character) checkCueEvents(file, *animation, animationName != needs.idle, cueLines, report);
        }
        for (const std::string& area : needs.hitAreas) {
            report.checked();
            const int slot = data->findSlotIndex(area);
            if (slot < 0)
                report.fail(file, "no hit-area slot '" + area + "'");
            else if (!hasBoundingBox(*data, slot))
                report.fail(file, "slot '" + area + "' holds no bounding box");
        }
    }
    return cueLines;
}

}  // namespace tovo::packcheck
