// The actor layer: scene loading, actors on stage, touch routing, grass and key dispatch.
#include "helpers/ActorLayer/ActorLayer.h"

#include "Classes/SoundNames.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "engine/render/Sprite.h"
#include "engine/scene/SceneReader.h"
#include "engine/services/Device.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/LayoutPass.h"
#include "helpers/sound/SoundFX_HSS.h"
#include "helpers/svh-utils/HitDetectHelper.h"
#include "helpers/svh-utils/UtilsGeneric.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using eng::skel::SkeletonAnimation;

// Counts the layers between onEnter and onExit, shared by all of them, so the accelerometer is
// switched off by the last one to leave. If a new layer enters before the old one exits, the count
// goes 1, 2, 1 and the sensor stays on.
int ActorLayer::ms_accelCount = 0;

namespace {

constexpr const char* kActorRootName = "spine-node";
// Exactly two digits follow the dash: grass-07 fits the pattern, grass-7 does not.
constexpr const char* kGrassPath = "scene-front/grass-[[:digit:]][[:digit:]]";
// Exponential smoothing of the tilt and the largest lean (radians).
constexpr float kTiltKeep = 0.93f;
// The two weights add up to 1, so a steady reading is approached and not amplified. From rest, a
// constant reading of 1 gives 0.07, then 0.1351.
constexpr float kTiltTake = 0.07f;
constexpr float kMaxLean = 0.2f;
constexpr float kPi = 3.14159265358979323846f;

eng::EventDispatcher* dispatcher() {
    return eng::Director::getInstance()->getEventDispatcher();
}

}  // namespace

ActorLayer::ActorLayer(const LevelDesc& desc)
    : m_visibleSize(eng::Director::getInstance()->getVisibleSize()),
      m_sceneFile(desc.sceneFile),
      m_loopSound(desc.loopSound),
      m_enterSound(desc.enterSound) {}

ActorLayer::ActorLayer() : ActorLayer(LevelDesc::emptyLevel) {}

ActorLayer::~ActorLayer() {
    // Gives back the reference addActor took on each actor and clears its m_layer, so an actor
    // that outlives the layer keeps no pointer to it.
    removeAllActors();
}

// ---- Set-up -------------------------------------------------------------------------------------------

bool ActorLayer::init() {
    if (!eng::Layer::init()) return false;

    // With a scene file, actors hang under its "spine-node" child; without one, an empty root is
    // built with the actor node at the centre of the view, for example (320, 568) in a 640x1136
    // view.
    if (!m_sceneFile.empty()) {
        m_sceneRoot = eng::SceneReader::createNodeWithFile(m_sceneFile);
        if (m_sceneRoot) m_actorRoot = m_sceneRoot->getChildByName(kActorRootName);
    } else {
        m_actorRoot = eng::Node::create();
        m_actorRoot->setPosition(eng::Vec2(m_visibleSize.width * 0.5f, m_visibleSize.height * 0.5f));
        m_sceneRoot = eng::Node::create();
        m_sceneRoot->addChild(m_actorRoot);
    }
    // A scene that could not be loaded does not fail init: the layer comes up empty, and addActor
    // then logs and refuses its actors because there is no actor root.
    if (!m_sceneRoot) return true;

    // The root gets its size before the layout pass, since the children are laid out against their
    // parent's size.
    m_sceneRoot->setContentSize(m_visibleSize);
    eng::ui::runLayoutPass(m_sceneRoot);
    addChild(m_sceneRoot);

    m_sceneRoot->enumerateChildren(kGrassPath, [this](eng::Node* grass) {
        // The resting angle is kept so that onAcceleration can set angle plus lean afresh each
        // time; adding to the current rotation would make the grass drift.
        m_grassRotations[grass] = grass->getRotation();
        // Only pictures can be tapped (the tap is a pixel test); other nodes just sway.
        if (!dynamic_cast<eng::Sprite*>(grass)) {
            eng::engineLog("actor layer %s: grass node %s is not a picture, it takes no taps",
                           m_sceneFile.c_str(), grass->getName().c_str());
            return false;
        }
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](eng::Touch* touch, eng::Event* event) {
            return onTouchBegan_grass(touch, event);
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, grass);
        return false;
    });
    return true;
}

// ---- Stage steps --------------------------------------------------------------------------------------

void ActorLayer::onEnter() {
    eng::Layer::onEnter();

    if (++ms_accelCount > 0) dispatcher()->setAccelerometerEnabled(true);
    auto* accel = eng::EventListenerAcceleration::create(
        [this](eng::Acceleration* acceleration, eng::Event* event) { onAcceleration(acceleration, event); });
    dispatcher()->addEventListenerWithSceneGraphPriority(accel, this);

    // Handle 0 stands for no sound. The loop started here is stopped in onExitTransitionDidStart,
    // not in onExit.
    m_loopSoundHandle = m_loopSound.empty() ? 0 : getSoundManager()->playFX(m_loopSound.c_str(), true, false);

    // The list is looked at once per entry, so key handlers have to be in place before the layer
    // enters for this listener to be created.
    if (!m_keyHandlers.empty()) {
        auto* keys = eng::EventListenerKeyboard::create();
        // A handler may end the level; the layer stays alive until the key has been offered.
        auto offer = [this](eng::EventKeyboard::KeyCode code, bool released) {
            eng::RefPtr<ActorLayer> keepAlive(this);
            // Iterates over a copy because a handler may change m_keyHandlers while it runs. The
            // first handler that answers true ends the offer, and later ones do not see the key.
            const std::vector<KeyHandler> handlers = m_keyHandlers;
            for (const KeyHandler& handler : handlers)
                if (handler && handler(code, released)) break;
        };
        keys->onKeyPressed = [offer](eng::EventKeyboard::KeyCode code, eng::Event*) { offer(code, false); };
        keys->onKeyReleased = [offer](eng::EventKeyboard::KeyCode code, eng::Event*) { offer(code, true); };
        dispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    }
}

void ActorLayer::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();

    for (ActorDesc* actor : m_actors) {
        SkeletonAnimation* skeleton = actor->m_skeleton;
        if (!skeleton) continue;
        bool started = false;
        if (!actor->m_startAnim.empty()) {
            actor->playStartSound();
            eng::skel::TrackEntry* entry = skeleton->setAnimation(0, actor->m_startAnim, false);
            // A start animation that does not exist never completes: the actor is not made busy for ever.
            if (entry) {
                started = true;
                // While this is set, onTouchBegan_skeleton refuses touches on the actor; the
                // completion listener below clears it.
                actor->m_busy = true;
                // The listener holds the actor as a plain pointer, so it must test this token
                // before using it: the skeleton can outlive the actor.
                std::weak_ptr<void> alive = actor->lifeToken();
                skeleton->setTrackCompleteListener(entry, [actor, alive](int, int) {
                    if (alive.expired()) return;
                    actor->playStartEndSound();
                    actor->m_busy = false;
                });
            }
        }
        if (!actor->m_idleAnim.empty()) {
            // After a start animation the idle one is queued behind it; setting it directly would
            // cut the start animation off. Without one, idle begins at once.
            if (started)
                skeleton->addAnimation(0, actor->m_idleAnim, true, 0.f);
            else
                skeleton->setAnimation(0, actor->m_idleAnim, true);
        }
    }

    if (!m_enterSound.empty())
        m_enterSoundHandle = getSoundManager()->playFX(m_enterSound.c_str(), false, false);
}

void ActorLayer::onExitTransitionDidStart() {
    for (ActorDesc* actor : m_actors) {
        // Touch listeners go when the leaving transition starts, so actors take no new taps while
        // the scene is still visible.
        if (eng::Node* node = actor->getNode()) dispatcher()->removeEventListenersForTarget(node, false);
        if (actor->m_skeleton) actor->m_skeleton->clearTracks();
        actor->stopIdleSound();
    }
    getSoundManager()->stopFX(&m_loopSoundHandle);
    getSoundManager()->stopFX(&m_enterSoundHandle);

    eng::Layer::onExitTransitionDidStart();
}

void ActorLayer::onExit() {
    if (--ms_accelCount <= 0) dispatcher()->setAccelerometerEnabled(false);
    // Drops the accelerometer and keyboard listeners made in onEnter; otherwise entering again
    // would register a second set.
    dispatcher()->removeEventListenersForTarget(this, false);

    eng::Layer::onExit();
}

void ActorLayer::update(float dt) {
    eng::Layer::update(dt);
}

void ActorLayer::onAcceleration(eng::Acceleration* acceleration, eng::Event* event) {
    eng::Layer::onAcceleration(acceleration, event);
    if (!acceleration) return;

    m_tilt = m_tilt * kTiltKeep + static_cast<float>(acceleration->x) * kTiltTake;
    // The clamp is in radians and the node rotation in degrees, so the lean stays within about
    // 11.46 degrees either way. With a constant reading of 1 from rest, the fourth event gives
    // 0.252 and is cut to 0.2.
    const float lean = std::clamp(m_tilt, -kMaxLean, kMaxLean) * 180.f / kPi;
    for (const auto& [grass, rotation] : m_grassRotations) grass->setRotation(rotation + lean);
}

// ---- Actors -------------------------------------------------------------------------------------------

void ActorLayer::addActor(ActorDesc* actor) {
    if (!actor) {
        ENG_ASSERT_LOG();
        return;
    }
    if (!m_actorRoot) {
        eng::engineLog("actor layer %s: no \"%s\" node, actor %s not added", m_sceneFile.c_str(),
                       kActorRootName, actor->m_name.c_str());
        return;
    }
    // One reference is taken per entry in m_actors, and removeActor releases it. The refusals
    // above return before this point, so they leave the actor untouched.
    actor->retain();
    actor->m_layer = this;

    // A skeleton the caller has already created is kept; otherwise m_name chooses the files to
    // load. If there is still no node, the actor is listed but has nothing on stage and gets no
    // touch listener.
    if (!actor->getNode()) actor->initWithSkeletonName(actor->m_name);
    eng::Node* node = actor->getNode();
    if (node) {
        actor->m_heldSkeleton = node;
        m_actorRoot->addChild(node);
    }

    // Picks the first non-empty name in the order pose, start, idle, active. With only idle and
    // active set, the actor stands in its idle pose until onEnterTransitionDidFinish starts the
    // animations.
    const std::string* pose = nullptr;
    for (const std::string* anim :
         {&actor->m_poseAnim, &actor->m_startAnim, &actor->m_idleAnim, &actor->m_activeAnim})
        if (!anim->empty()) {
            pose = anim;
            break;
        }
    if (SkeletonAnimation* skeleton = actor->m_skeleton) {
        if (pose) UtilsGeneric::spResetSkeletonAnimationTo(skeleton, *pose);
        // Computes the bones from the pose just set, so positions read before the first frame
        // already match it.
        skeleton->updateWorldTransform();
    }

    m_actors.push_back(actor);

    // Checked once, here: hit areas must exist before the actor is added. The listener is bound to
    // the node, which is how getActorWithNode finds the actor again from the event's target.
    if (actor->isTouchListener() && node) {
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan_skeleton(t, e); };
        listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved_skeleton(t, e); };
        listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded_skeleton(t, e); };
        listener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) {
            onTouchCancelled_skeleton(t, e);
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    }
}

void ActorLayer::removeActor(ActorDesc* actor) {
    // Searches from the back, which makes removeAllActors find its actor at the first step.
    auto found = std::find(m_actors.rbegin(), m_actors.rend(), actor);
    if (!actor || found == m_actors.rend()) {
        ENG_ASSERT_LOG();
        return;
    }
    // Turns the reverse iterator into a forward one at the same element. In a list A, B, A,
    // removing A erases index 2.
    m_actors.erase(std::next(found).base());
    // Later moves or the end of a touch it accepted no longer reach it.
    if (m_touchInfo.actor == actor && std::find(m_actors.begin(), m_actors.end(), actor) == m_actors.end())
        m_touchInfo.actor = nullptr;

    // Stage and handler teardown runs only while the actor still belongs to this layer. For an
    // actor listed twice the first removal does it and clears m_layer; the second just drops its
    // entry and reference.
    if (actor->m_layer == this) {
        actor->m_layer = nullptr;
        if (eng::Node* node = actor->getNode()) {
            dispatcher()->removeEventListenersForTarget(node, false);
            actor->removeAllTouchHandlers();
            node->removeFromParentAndCleanup(true);
        } else {
            actor->removeAllTouchHandlers();
        }
        actor->m_pendingSounds.clear();
    }
    // Must stay last: this may be the final reference, after which the actor is gone.
    actor->release();
}

void ActorLayer::removeAllActors() {
    while (!m_actors.empty()) removeActor(m_actors.back());
}

ActorDesc* ActorLayer::getActorWithNode(eng::Node* node) {
    // A null node is an ordinary miss, while a node that belongs to no listed actor logs an
    // assertion line. getActorWithName below stays silent in both cases.
    if (!node) return nullptr;
    for (ActorDesc* actor : m_actors)
        if (actor->getNode() == node) return actor;
    ENG_ASSERT_LOG();
    return nullptr;
}

ActorDesc* ActorLayer::getActorWithName(const char* name) {
    if (!name) return nullptr;
    for (ActorDesc* actor : m_actors)
        if (actor->m_name == name) return actor;
    return nullptr;
}

// ---- Touch routing ------------------------------------------------------------------------------------

bool ActorLayer::onTouchBegan_skeleton(eng::Touch* touch, eng::Event* event) {
    ActorDesc* actor = getActorWithNode(event ? event->getCurrentTarget() : nullptr);
    if (!actor) return false;
    // A handler may remove the actor, or end the level: both stay alive until the test is done.
    eng::RefPtr<ActorDesc> keepActor(actor);
    eng::RefPtr<ActorLayer> keepLayer(this);
    eng::RefPtr<eng::Node> keepNode(actor->getNode());
    // The busy test comes first because touchTest already runs the hit area's handler. Answering
    // false leaves the touch to listeners further back.
    if (actor->m_busy || !actor->touchTest(touch, actor->m_skeleton)) return false;
    // An actor that left the layer during its own touch is not named as the touch's owner.
    const bool held = std::find(m_actors.begin(), m_actors.end(), actor) != m_actors.end();
    // The touch still counts as accepted when the actor has left, so nothing behind it reacts; its
    // later moves and end find no owner and do nothing.
    m_touchInfo.actor = held ? actor : nullptr;
    return true;
}

void ActorLayer::onTouchMoved_skeleton(eng::Touch* touch, eng::Event*) {
    // The receiver is the actor recorded when the touch was accepted, not one looked up from the
    // event, so a finger that slides off the actor still reports to it.
    if (m_touchInfo.actor && m_touchInfo.actor->m_onTouchMoved)
        m_touchInfo.actor->m_onTouchMoved(touch, &m_touchInfo);
}

void ActorLayer::onTouchCancelled_skeleton(eng::Touch* touch, eng::Event*) {
    if (m_touchInfo.actor && m_touchInfo.actor->m_onTouchCancelled)
        m_touchInfo.actor->m_onTouchCancelled(touch, &m_touchInfo);
}

void ActorLayer::onTouchEnded_skeleton(eng::Touch* touch, eng::Event*) {
    if (m_touchInfo.actor && m_touchInfo.actor->m_onTouchEnded)
        m_touchInfo.actor->m_onTouchEnded(touch, &m_touchInfo);
}

bool ActorLayer::onTouchBegan_grass(eng::Touch* touch, eng::Event* event) {
    eng::Node* node = event ? event->getCurrentTarget() : nullptr;
    auto* picture = dynamic_cast<eng::Sprite*>(node);
    if (!picture || !touch) return false;
    const eng::Vec2 point = picture->convertToNodeSpace(touch->getLocation());
    const eng::Size size = picture->getContentSize();
    // A cheap bounds test, edges included, rules out most touches before the pixel test.
    if (point.x < 0.f || point.y < 0.f || point.x > size.width || point.y > size.height) return false;
    // The pixel test is given the point multiplied by the node's own scale: (40, 60) at scale 0.5
    // is passed as (20, 30).
    const eng::Vec2 scaled(point.x * picture->getScaleX(), point.y * picture->getScaleY());
    if (!HitDetectHelper::hitTest(picture, scaled)) return false;
    playFlowerTapSound();
    return true;
}

void ActorLayer::playFlowerTapSound() {
    // Draws again until the number differs from the last one, so no flower sound plays twice
    // running: after 2, a draw of 1 becomes 2 and is rejected, a draw of 0 gives 1. This needs at
    // least two sounds, or the loop could not end.
    int n = m_lastFlowerSound;
    while (n == m_lastFlowerSound) n = eng::random(0, GameSounds::kFlowerCount - 1) + 1;
    getSoundManager()->playFX(GameSounds::flowerName(n).c_str(), false, false);
    m_lastFlowerSound = n;
}
