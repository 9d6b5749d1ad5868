// An actor: one skeletal-animation character or interactive picture of a level, with named hit areas
// (bounding-box slots) and handlers by priority, a small tap reaction and its sounds. Main thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace eng {
class Action;
class Node;
class Touch;
namespace skel {
class Bone;
class SkeletonAnimation;
}  // namespace skel
}  // namespace eng

class ActorDesc;
class ActorLayer;

// What the layer hands to the three touch callbacks: the actor that accepted the reported touch.
struct ActorTouchInfo {
    ActorDesc* actor = nullptr;
};

class ActorDesc : public eng::Ref {
public:
    // A hit-area handler: (actor, hit-area name); the answer is ignored.
    using TouchHandler = std::function<bool(ActorDesc* actor, const char* hitArea)>;
    // Move, cancel and end of a touch the actor accepted.
    using TouchCallback = std::function<void(eng::Touch* touch, const ActorTouchInfo* info)>;
    // Completion of an animation started by playAnim: (actor, animation name).
    using AnimCallback = std::function<void(ActorDesc* actor, const std::string& name)>;

    // name, idle, active and tapSound must not be null (empty strings are fine). A non-null hitArea
    // creates that hit area with one empty handler at priority 0, making the actor a touch listener.
    ActorDesc(const char* name, const char* hitArea, const char* idleAnim, const char* activeAnim,
              const char* tapSound);
    // Releases the strings, maps and callbacks; pending delayed sounds and animation callbacks of this
    // actor are dropped (they never reach it afterwards). Does not touch the skeleton or the sounds.
    ~ActorDesc() override;

    // Answers true and does nothing else.
    virtual bool init();
    // The actor's node: m_skeleton (null before the skeleton exists).
    virtual eng::Node* getNode();

    // Creates m_skeleton from "spine/" + name + ".json" and ".atlas". With a skeleton already there,
    // logs an assertion line and replaces the reference.
    void initWithSkeletonName(const std::string& name);
    // The skeleton's root bone, or null without a skeleton.
    eng::skel::Bone* getRootBone();
    // Centre of the slot's region attachment in the skeleton node's coordinates; (0, 0) with an
    // assertion line when there is no such slot or region.
    eng::Vec2 getSlotPos(const char* slotName);

    // ---- Hit areas ----------------------------------------------------------------------------------
    bool isTouchListener() const;
    // Stores `handler` under hit area `name` at `priority`; an occupied priority logs an assertion line
    // and keeps the existing handler.
    void addTouchHandler(const char* name, TouchHandler handler, int priority);
    // Assigns m_onTouchMoved, m_onTouchCancelled and m_onTouchEnded.
    void addTouchHandlers(TouchCallback moved, TouchCallback cancelled, TouchCallback ended);
    bool testTouchHandler(const char* name, int priority) const;
    // Removes one handler (the hit area stays); an unknown name or priority logs an assertion line.
    void removeTouch(const char* name, int priority);
    void removeAllTouchHandlers();
    // The touch test the layer runs when a touch begins on the actor's node: serves the first hit area
    // in name order that contains the touch and answers whether one did.
    bool touchTest(eng::Touch* touch, eng::skel::SkeletonAnimation* skeleton);

    // ---- Animations ---------------------------------------------------------------------------------
    // Sets `name` on track 0; with a callback (not allowed with loop) calls it 0.1 s after completion.
    void playAnim(const std::string& name, bool loop, AnimCallback callback);
    // `anim` once on track 0, then `idle` looping.
    void animThenIdle(const std::string& anim, const std::string& idle);

    // ---- Sounds -------------------------------------------------------------------------------------
    // Plays `name` after `delay` seconds as an action of the skeleton node (at once up to 0.0001 s); a
    // newer request for the same name replaces the pending one. An empty name plays nothing.
    void playSoundWithDelay(std::string name, float delay);
    void playTapSound();
    void playStartSound();
    void playStartEndSound();
    void playActiveEndSound();
    void playWinSound();
    void playIdleSound(bool loop);
    void stopIdleSound();

    // Asks the holding layer to remove this actor; nothing without a layer.
    void removeSelf();

    // ---- Fields (public: the levels fill them in after construction) --------------------------------
    std::string m_name;
    std::string m_poseAnim;
    std::string m_startAnim;
    std::string m_idleAnim;
    std::string m_activeAnim;
    std::string m_tapSound;
    float m_tapSoundDelay = 0.f;
    std::string m_startSound;
    float m_startSoundDelay = 0.f;
    std::string m_startEndSound;
    float m_startEndSoundDelay = 0.f;
    std::string m_activeEndSound;
    float m_activeEndSoundDelay = 0.f;
    std::string m_idleSound;
    int m_idleSoundHandle = 0;
    std::string m_winSound;
    float m_winSoundDelay = 0.f;
    bool m_tapReaction = false;
    ActorLayer* m_layer = nullptr;                        // not owning; set by the layer
    std::map<std::string, eng::Action*> m_pendingSounds;  // running delay actions, not owning
    eng::skel::SkeletonAnimation* m_skeleton = nullptr;   // owned by the scene graph once added
    bool m_busy = false;
    std::map<std::string, std::map<int, TouchHandler>> m_touchHandlers;
    TouchCallback m_onTouchMoved;
    TouchCallback m_onTouchCancelled;
    TouchCallback m_onTouchEnded;

    // A guard that callbacks handed to the skeleton hold weakly: once the actor is gone they do nothing.
    std::weak_ptr<void> lifeToken() const { return m_lifeToken; }

private:
    std::shared_ptr<void> m_lifeToken;
    // Keeps m_skeleton valid while the actor lives, also after the layer took it off the stage.
    eng::RefPtr<eng::Node> m_heldSkeleton;

    friend class ActorLayer;
};
