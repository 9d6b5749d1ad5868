// The common base of every level: the device back key and two helpers that draw the child's attention.
// Main thread only.
#pragma once

#include <string>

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

    // Asks the level registry for `name` as the change that leaves this level, unless one was asked for
    // already: triggers however close together (two keys, a button and a key, a timer during the
    // cross-fade) leave once. Answers the new level, or null when nothing changed: this level is leaving
    // already, or the named level could not be built (this level then stays, free to leave again).
    eng::Node* changeLevelOnce(const std::string& name);
    // The two halves of changeLevelOnce, for a change that waits (an animation) after the decision:
    // beginLeaving marks the level as leaving and answers false when it was already; finishLeaving asks
    // the registry for `name` and, when that level cannot be built, unmarks it.
    bool beginLeaving();
    eng::Node* finishLeaving(const std::string& name);

    bool m_leaving = false;  // the change that leaves this level has been asked for

protected:
    eng::Action* m_attentionAction = nullptr;  // not owned: the level's action list holds it
};
