// The skeleton node: a Skeleton posed by an AnimationState every frame and drawn through the renderer,
// its region attachments in slot order. The skeleton's coordinates are the node's coordinates.
// Main thread only.
#pragma once

#include "engine/base/Result.h"
#include "engine/core/Node.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture2D.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng::skel {

class SkeletonAnimation : public Node {
public:
    using EndListener = std::function<void(int trackIndex, const std::string& animationName)>;
    using CompleteListener =
        std::function<void(int trackIndex, const std::string& animationName, int loopCount)>;
    using EventListener = std::function<void(int trackIndex, const SkeletonEvent& event)>;

    // Loads the skeleton JSON and its atlas through the search paths, at `scale`; page images are found
    // next to the atlas file. Answers an autoreleased node. When a file is missing or malformed, one log
    // line names it and the node is empty (isLoaded() false: no bones, draws nothing, lookups fail).
    static SkeletonAnimation* createWithJsonFile(const std::string& jsonFile, const std::string& atlasFile,
                                                 float scale = 1.f);
    // A node over already loaded data (null gives an empty node); `pages` are the atlas page textures by
    // page index (missing or null pages draw nothing). Autoreleased.
    static SkeletonAnimation* createWithData(std::shared_ptr<const SkeletonData> data,
                                             std::vector<RefPtr<Texture2D>> pages = {});

    bool isLoaded() const { return m_skeleton != nullptr; }
    Skeleton* getSkeleton() const { return m_skeleton.get(); }
    AnimationState* getState() const { return m_state.get(); }
    // The texture of an atlas page, or null.
    Texture2D* getPageTexture(int page) const;

    // ---- Tracks -----------------------------------------------------------------------------------
    // See AnimationState: null for an unknown animation (one log line) or on an empty node.
    TrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    TrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0.f);
    TrackEntry* getCurrent(int trackIndex = 0) const;
    const Animation* findAnimation(const std::string& name) const;
    void clearTracks();
    void clearTrack(int trackIndex = 0);
    // Multiplies the frame time; 0 freezes the animations and their events.
    void setTimeScale(float scale);
    float getTimeScale() const;

    // Listeners of every track; each replaces the previous one.
    void setEndListener(EndListener listener) { m_onEnd = std::move(listener); }
    void setCompleteListener(CompleteListener listener) { m_onComplete = std::move(listener); }
    void setEventListener(EventListener listener) { m_onEvent = std::move(listener); }
    // Listeners of one entry (null `entry` is ignored).
    void setTrackCompleteListener(TrackEntry* entry, TrackEntry::CompleteListener listener);
    void setTrackEndListener(TrackEntry* entry, TrackEntry::EndListener listener);
    void setTrackEventListener(TrackEntry* entry, TrackEntry::EventListener listener);

    // ---- Pose -------------------------------------------------------------------------------------
    // The first bone, or null on an empty node.
    Bone* getRootBone() const { return m_skeleton ? m_skeleton->getRootBone() : nullptr; }
    Bone* findBone(const std::string& name) const;
    Slot* findSlot(const std::string& name) const;
    // The attachment of that name for the named slot (active skin, then default), or null.
    const Attachment* getAttachment(const std::string& slotName, const std::string& attachmentName) const;
    // Puts the named attachment into the slot (empty name: empties it); false when either is unknown.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);
    bool setSkin(const std::string& skinName);
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    void updateWorldTransform();
    // Axis-aligned bounds of the region attachments in the node's coordinates (zero when none shows).
    Rect getSkeletonBounds() const;

    // ---- Node -------------------------------------------------------------------------------------
    // Advances the tracks by dt, fires their listeners, then poses the skeleton.
    void update(float dt) override;
    void onEnter() override;
    // Queues the region attachments as textured quads, one command per run of slots on the same page.
    void draw(RenderQueue& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

protected:
    SkeletonAnimation() = default;
    bool initWithData(std::shared_ptr<const SkeletonData> data, std::vector<RefPtr<Texture2D>> pages);

private:
    void installStateListeners();

    std::unique_ptr<Skeleton> m_skeleton;
    std::unique_ptr<AnimationState> m_state;
    std::vector<RefPtr<Texture2D>> m_pages;
    std::vector<TexturedVertex> m_vertices;  // reused by draw
    EndListener m_onEnd;
    CompleteListener m_onComplete;
    EventListener m_onEvent;
};

// What a skeleton's files give: its data and the atlas page textures, in page order.
struct SkeletonFiles {
    std::shared_ptr<const SkeletonData> data;
    std::vector<RefPtr<Texture2D>> pages;  // null where a page image failed (TextureCache logged it)
};

// Loads skeleton data and its atlas page textures from files (what createWithJsonFile uses). On failure
// the error names the file at fault, and the same text goes to the engine log in one line.
Result<SkeletonFiles> loadSkeletonFiles(const std::string& jsonFile, const std::string& atlasFile, float scale);

}  // namespace eng::skel
