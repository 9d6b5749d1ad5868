// The common base of every level: the device back key and two helpers that draw the child's attention.
// Main thread only.
#pragma once

#include "helpers/ActorLayer/ActorLayer.h"

namespace eng {
class Action;
}

class BaseLevel : public ActorLayer {
public:
    explicit BaseLevel(const LevelDesc& desc);
    ~BaseLevel() override;

    // The actor layer's set-up, then this level's key handler; false when the layer's set-up fails.
    // Subclasses call this first.
    bool init() override;

    // Called 5 s after the last scheduleAttentionEffect; nothing by default.
    virtual void onAttention();
    // The level's answer to the back key; nothing by default.
    virtual void onBack();

    // Key handler: a released back key calls onBack() and is handled; everything else is not.
    bool onKeyEvent(eng::EventKeyboard::KeyCode code, bool released);
    // Calls onAttention() in 5 s; a newer call replaces the pending one.
    void scheduleAttentionEffect();
    // Swells the actor's node five times (2 s in all), ending at scale 1.
    void shakeActor(ActorDesc* actor);

protected:
    eng::Action* m_attentionAction = nullptr;  // not owned: the level's action list holds it
};
