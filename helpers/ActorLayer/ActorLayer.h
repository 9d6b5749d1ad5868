// The layer at the base of every level: loads the level's scene file, owns the level's actors (creates,
// poses and shows their skeletons, routes touches to their hit areas, runs their start choreography),
// makes the scene's grass tappable and sway with the tilt, and offers key events to handlers.
// Main thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/core/Event.h"
#include "engine/core/Layer.h"
#include "helpers/ActorLayer/ActorDesc.h"
#include "helpers/LevelManager/LevelManager.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {
struct Acceleration;
class Event;
class Node;
class Touch;
}  // namespace eng

class ActorLayer : public eng::Layer {
public:
    // A key handler: (key code, released) answers true when it handled the key.
    using KeyHandler = std::function<bool(eng::EventKeyboard::KeyCode code, bool released)>;

    // Copies the description's strings and reads the visible size; creates no nodes.
    explicit ActorLayer(const LevelDesc& desc);
    ActorLayer();
    // Removes every actor (last to first); the scene nodes go with the scene graph.
    ~ActorLayer() override;

    // ---- Engine steps (derived levels call these as base steps) -------------------------------------
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void update(float dt) override;
    // Loads the scene file, finds the actor root "spine-node" and prepares the grass. Answers the engine
    // layer's own set-up result; a scene file that does not load is not a failure.
    bool init() override;
    // Sways the grass with the smoothed tilt.
    void onAcceleration(eng::Acceleration* acceleration, eng::Event* event) override;

    // ---- Actors -------------------------------------------------------------------------------------
    // Takes a reference, creates the skeleton when missing, shows it under the actor root, poses it
    // and registers its touch listener. Without an actor root: one log line, nothing added.
    void addActor(ActorDesc* actor);
    // Takes the actor (its last occurrence) off the layer and off the stage, with clean-up.
    void removeActor(ActorDesc* actor);
    // removeActor for every actor, from the last added to the first.
    void removeAllActors();
    // The first actor whose node is `node`; null for a null node, and with an assertion line for a node
    // of no actor.
    ActorDesc* getActorWithNode(eng::Node* node);
    // The first actor of that name, or null.
    ActorDesc* getActorWithName(const char* name);

    // ---- Touch routing ------------------------------------------------------------------------------
    bool onTouchBegan_skeleton(eng::Touch* touch, eng::Event* event);
    void onTouchMoved_skeleton(eng::Touch* touch, eng::Event* event);
    void onTouchCancelled_skeleton(eng::Touch* touch, eng::Event* event);
    void onTouchEnded_skeleton(eng::Touch* touch, eng::Event* event);
    bool onTouchBegan_grass(eng::Touch* touch, eng::Event* event);
    // One of the eight flower sounds, never the one played last.
    void playFlowerTapSound();

    // ---- Fields -------------------------------------------------------------------------------------
    eng::Node* m_sceneRoot = nullptr;
    eng::Node* m_actorRoot = nullptr;
    eng::Size m_visibleSize;
    std::string m_sceneFile;
    std::string m_loopSound;
    std::string m_enterSound;
    int m_loopSoundHandle = 0;
    int m_enterSoundHandle = 0;
    int m_lastFlowerSound = -1;
    float m_tilt = 0.f;
    std::vector<ActorDesc*> m_actors;              // one counted reference each
    std::map<eng::Node*, float> m_grassRotations;  // grass node -> rotation at set-up (degrees)
    std::vector<KeyHandler> m_keyHandlers;
    ActorTouchInfo m_touchInfo;

    // Actor layers on stage; the accelerometer is on while it is above 0.
    static int ms_accelCount;
};
