// The actor: hit areas with handlers by priority, the tap reaction, delayed sounds and animations.
#include "helpers/ActorLayer/ActorDesc.h"

#include "engine/base/Log.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "helpers/ActorLayer/ActorLayer.h"
#include "helpers/sound/SoundFX_HSS.h"
#include "helpers/svh-utils/UtilsGeneric.h"

using eng::skel::SkeletonAnimation;

namespace {

// Delays up to this length play at once.
constexpr float kImmediateDelay = 0.0001f;
// Pause between the end of a playAnim animation and its callback.
constexpr float kAnimCallbackDelay = 0.1f;

// The handle from playFX is dropped, so a sound started here cannot be stopped later, unlike the
// idle sound.
void playOnce(const std::string& name) {
    getSoundManager()->playFX(name.c_str(), false, false);
}

}  // namespace

// A null string is reported but stored as empty, so the members can be used either way. A null
// hitArea is allowed and means no area yet. A given one gets an empty handler at priority 0, which
// is enough for touchTest to find the area and run the tap reaction.
ActorDesc::ActorDesc(const char* name, const char* hitArea, const char* idleAnim, const char* activeAnim,
                     const char* tapSound)
    : m_name(name ? name : ""),
      m_idleAnim(idleAnim ? idleAnim : ""),
      m_activeAnim(activeAnim ? activeAnim : ""),
      m_tapSound(tapSound ? tapSound : ""),
      m_lifeToken(std::make_shared<char>(0)) {
    if (!name || !idleAnim || !activeAnim || !tapSound) ENG_ASSERT_LOG();
    if (hitArea) addTouchHandler(hitArea, TouchHandler(), 0);
}

ActorDesc::~ActorDesc() = default;

bool ActorDesc::init() {
    return true;
}

eng::Node* ActorDesc::getNode() {
    return m_skeleton;
}

void ActorDesc::initWithSkeletonName(const std::string& name) {
    if (m_skeleton) ENG_ASSERT_LOG();
    m_skeleton = UtilsGeneric::createSkeletonAnimation(name);
    m_heldSkeleton = m_skeleton;
}

eng::skel::Bone* ActorDesc::getRootBone() {
    return m_skeleton ? m_skeleton->getRootBone() : nullptr;
}

// The region's own offset within its bone is carried through the bone's world transform, so the
// answer follows the current pose. A missing slot, an empty one or an attachment that is not a
// region is reported and gives the zero vector.
eng::Vec2 ActorDesc::getSlotPos(const char* slotName) {
    eng::skel::Slot* slot = (m_skeleton && slotName) ? m_skeleton->findSlot(slotName) : nullptr;
    const eng::skel::Attachment* attachment = slot ? slot->getAttachment() : nullptr;
    if (!attachment || attachment->getType() != eng::skel::AttachmentType::Region) {
        ENG_ASSERT_LOG();
        return {};
    }
    const auto* region = static_cast<const eng::skel::RegionAttachment*>(attachment);
    return slot->getBone().localToWorld({region->getX(), region->getY()});
}

// ---- Hit areas ----------------------------------------------------------------------------------------

bool ActorDesc::isTouchListener() const {
    return !m_touchHandlers.empty();
}

// An area can have several handlers, but one per priority: a second one at the same priority is
// reported and dropped, and the first stays.
void ActorDesc::addTouchHandler(const char* name, TouchHandler handler, int priority) {
    if (!name) {
        ENG_ASSERT_LOG();
        return;
    }
    auto& byPriority = m_touchHandlers[name];
    if (byPriority.count(priority)) {
        ENG_ASSERT_LOG();
        return;
    }
    byPriority.emplace(priority, std::move(handler));
}

void ActorDesc::addTouchHandlers(TouchCallback moved, TouchCallback cancelled, TouchCallback ended) {
    m_onTouchMoved = std::move(moved);
    m_onTouchCancelled = std::move(cancelled);
    m_onTouchEnded = std::move(ended);
}

// Tells whether the pair is registered, even when the stored handler is empty.
bool ActorDesc::testTouchHandler(const char* name, int priority) const {
    if (!name) return false;
    auto area = m_touchHandlers.find(name);
    return area != m_touchHandlers.end() && area->second.count(priority) > 0;
}

void ActorDesc::removeTouch(const char* name, int priority) {
    auto area = name ? m_touchHandlers.find(name) : m_touchHandlers.end();
    if (area == m_touchHandlers.end() || area->second.erase(priority) == 0) ENG_ASSERT_LOG();
}

void ActorDesc::removeAllTouchHandlers() {
    m_touchHandlers.clear();
}

bool ActorDesc::touchTest(eng::Touch* touch, SkeletonAnimation* skeleton) {
    // While the active animation of an earlier tap runs, the actor takes no touches.
    if (m_busy) return false;
    eng::Node* node = getNode();
    if (!node || !node->isVisible()) return false;

    // The first area that contains the touch wins; overlapping areas after it are not tried.
    auto hit = m_touchHandlers.begin();
    for (; hit != m_touchHandlers.end(); ++hit)
        if (UtilsGeneric::spBBRegionContainsTouchLocation(hit->first, touch, skeleton)) break;
    if (hit == m_touchHandlers.end()) return false;

    // Handlers may add or remove handlers, or remove the actor from its layer: the walk uses copies, and
    // this actor stays alive until the reaction is done.
    const std::string area = hit->first;
    const std::map<int, TouchHandler> handlers = hit->second;
    eng::RefPtr<ActorDesc> keepAlive(this);
    // The map is ordered by key, so priority 0 runs before priority 1. Empty handlers, such as the
    // constructor's, are skipped.
    for (const auto& [priority, handler] : handlers)
        if (handler) handler(this, area.c_str());

    if (m_tapReaction) {
        playTapSound();
        if (!m_activeAnim.empty() && m_skeleton) {
            m_busy = true;
            // setAnimation comes first because it replaces what track 0 plays; the idle animation
            // is then queued behind it, so the actor returns to idle without further code.
            eng::skel::TrackEntry* entry = m_skeleton->setAnimation(0, m_activeAnim, false);
            if (!m_idleAnim.empty()) m_skeleton->addAnimation(0, m_idleAnim, true, 0.f);
            std::weak_ptr<void> alive = m_lifeToken;
            // The listener holds a plain pointer to the actor, and the skeleton may outlive it.
            // The weak token expires with the actor, so it is checked before any member is
            // touched. The end sound plays at once here, without m_activeEndSoundDelay.
            m_skeleton->setTrackCompleteListener(entry, [this, alive](int, int) {
                if (alive.expired()) return;
                m_busy = false;
                if (!m_activeEndSound.empty()) playOnce(m_activeEndSound);
            });
            // An animation that does not exist never completes: the actor must not stay busy for ever.
            if (!entry) m_busy = false;
        }
    }
    return true;
}

// ---- Animations ---------------------------------------------------------------------------------------

void ActorDesc::playAnim(const std::string& name, bool loop, AnimCallback callback) {
    // A looping animation has no single end to report, so a callback together with loop is refused
    // and nothing plays.
    if (callback && loop) {
        ENG_ASSERT_LOG();
        return;
    }
    if (!m_skeleton) return;
    eng::skel::TrackEntry* entry = m_skeleton->setAnimation(0, name, loop);
    // Without an entry, as for an unknown animation, the callback is not called.
    if (!callback || !entry) return;
    std::weak_ptr<void> alive = m_lifeToken;
    // The callback runs in two stages: completion starts a 0.1 s delay on the node, and the end of
    // the delay calls back. The actor can go away during either wait, so the token is checked in
    // both.
    m_skeleton->setTrackCompleteListener(entry, [this, alive, name, callback](int, int) {
        if (alive.expired()) return;
        eng::Node* node = getNode();
        if (!node) return;
        node->runAction(eng::Sequence::create(eng::DelayTime::create(kAnimCallbackDelay),
                                              eng::CallFunc::create([this, alive, name, callback] {
                                                  if (!alive.expired()) callback(this, name);
                                              })));
    });
}

void ActorDesc::animThenIdle(const std::string& anim, const std::string& idle) {
    if (!m_skeleton) return;
    m_skeleton->setAnimation(0, anim, false);
    m_skeleton->addAnimation(0, idle, true, 0.f);
}

// ---- Sounds -------------------------------------------------------------------------------------------

void ActorDesc::playSoundWithDelay(std::string name, float delay) {
    if (name.empty()) return;
    // Written as a negation so that a NaN delay also plays at once rather than reaching the
    // action.
    if (!(delay > kImmediateDelay)) {
        playOnce(name);
        return;
    }
    if (!m_skeleton) {
        // Nothing to run the delay on: one line, and the sound is not played early.
        eng::engineLog("actor %s: no skeleton to delay sound %s", m_name.c_str(), name.c_str());
        return;
    }
    std::weak_ptr<void> alive = m_lifeToken;
    eng::Action* action =
        eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFunc::create([this, alive, name] {
                                  if (alive.expired()) return;
                                  playOnce(name);
                                  m_pendingSounds.erase(name);
                              }));
    // A sound has at most one pending play per name, and a new request restarts the wait: asked
    // for at 0 s and again at 0.4 s with a delay of 1 s, it plays once, at 1.4 s. The played
    // action erases its entry, so a later request does not stop a finished one.
    auto pending = m_pendingSounds.find(name);
    if (pending != m_pendingSounds.end()) m_skeleton->stopAction(pending->second);
    m_pendingSounds[name] = m_skeleton->runAction(action);
}

void ActorDesc::playTapSound() {
    playSoundWithDelay(m_tapSound, m_tapSoundDelay);
}
void ActorDesc::playStartSound() {
    playSoundWithDelay(m_startSound, m_startSoundDelay);
}
void ActorDesc::playStartEndSound() {
    playSoundWithDelay(m_startEndSound, m_startEndSoundDelay);
}
void ActorDesc::playActiveEndSound() {
    playSoundWithDelay(m_activeEndSound, m_activeEndSoundDelay);
}
void ActorDesc::playWinSound() {
    playSoundWithDelay(m_winSound, m_winSoundDelay);
}

void ActorDesc::playIdleSound(bool loop) {
    m_idleSoundHandle = getSoundManager()->playFX(m_idleSound.c_str(), loop, false);
}

void ActorDesc::stopIdleSound() {
    getSoundManager()->stopFX(&m_idleSoundHandle);
}

void ActorDesc::removeSelf() {
    if (!m_layer) return;
    // The layer may hold the last reference. Without this one, removeActor could destroy the actor
    // before m_layer is cleared below. With m_layer null, a second call does nothing.
    eng::RefPtr<ActorDesc> keepAlive(this);
    m_layer->removeActor(this);
    m_layer = nullptr;
}
