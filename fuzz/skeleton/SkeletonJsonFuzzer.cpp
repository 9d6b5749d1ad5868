// Feeds arbitrary bytes to the skeleton JSON loader; whatever loads is posed and played for a while.
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Polygon.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonJson.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace eng::skel;

// Parsed on the first call and then shared by all inputs, so a run spends its time on the JSON. A
// refused atlas text would give a null pointer.
const std::shared_ptr<const Atlas>& fuzzAtlas() {
    static const std::shared_ptr<const Atlas> atlas =
        parseAtlas("page p.png 64 64\nregion body 0 0 16 32\nregion arm 16 0 8 24 rotated\nregion a 0 32 8 8\n")
            .valueOr(nullptr);
    return atlas;
}

void exercise(const std::shared_ptr<SkeletonData>& data) {
    Skeleton skeleton(data);
    AnimationState state(data);
    int callbacks = 0;
    state.setEventListener(
        [&](TrackEntry&, const SkeletonEvent& e) { callbacks += static_cast<int>(e.getName().size()); });
    // At most eight animations go round tracks 0, 1 and 2, so the fourth (i = 3) replaces what the
    // first put on track 0. Even indices loop. Each animation is also queued behind itself with a
    // negative delay.
    for (size_t i = 0; i < data->animations.size() && i < 8; ++i) {
        const Animation& anim = *data->animations[i];
        state.setAnimation(static_cast<int>(i % 3), anim, i % 2 == 0);
        state.addAnimation(static_cast<int>(i % 3), anim, false, -0.1f);
    }
    // Forty steps of 0.05 s play two seconds. The order matters: update moves the track times,
    // apply poses the skeleton from them, and the world transforms are then computed from that
    // pose for the vertex code below.
    for (int frame = 0; frame < 40; ++frame) {
        state.update(0.05f);
        state.apply(skeleton);
        skeleton.updateWorldTransform();
    }
    std::vector<float> world;
    for (const Slot& slot : skeleton.getSlots()) {
        const Attachment* a = slot.getAttachment();
        if (!a) continue;
        // Anything that is not a bounding box is cast to a region, so a further attachment type
        // would need its own branch. The box fills a vector because its vertex count varies; a
        // region has four corners, eight floats.
        if (a->getType() == AttachmentType::BoundingBox) {
            static_cast<const BoundingBoxAttachment*>(a)->computeWorldVertices(slot.getBone(), world);
            if (Polygon(world).containsPoint(0.f, 0.f)) ++callbacks;
        } else {
            float v[8];
            static_cast<const RegionAttachment*>(a)->computeWorldVertices(slot.getBone(), v);
        }
    }
    // Skins are switched after playing, so setSkin meets a skeleton whose slots the animations
    // have already changed.
    for (const auto& skin : data->skins) skeleton.setSkin(skin->getName());
    state.clearTracks();
    if (callbacks < 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view json(reinterpret_cast<const char*>(bytes), size);
    const eng::Result<std::shared_ptr<SkeletonData>> result = parseSkeletonJson(json, fuzzAtlas(), 0.5f);
    if (result) {
        exercise(*result);
    } else if (result.error().empty()) {
        std::abort();  // a refusal always says why
    }
    return 0;
}
