// Actors and levels on a running scene: the headless GL view (Mesa), the director on the virtual 30-fps
// clock, the fixtures folder and a folder of real Vorbis sounds on the search paths, the trace captured.
#pragma once

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scene.h"
#include "helpers/ActorLayer/ActorDesc.h"
#include "helpers/ActorLayer/ActorLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace actortest {

// One sound the sound manager started: director time and name below "res/sounds/" without ".ogg".
struct Played {
    double t;
    std::string name;
};

class ActorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static eng::Director* director() { return eng::Director::getInstance(); }
    static eng::EventDispatcher* events() { return director()->getEventDispatcher(); }
    static void frames(uint64_t n) { director()->runFrames(n); }
    // Frames until `seconds` of virtual time have passed (rounded to whole frames).
    static void seconds(double s);
    static double now() { return director()->getTotalTime(); }

    // Sets up `layer` (init), puts it alone on a new scene and makes that the running scene (entry
    // transition finished). Answers the layer, or null when init failed.
    template <class T>
    T* runLayer(T* layer) {
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        showOnNewScene(layer);
        return layer;
    }
    static void showOnNewScene(eng::Node* layer);

    // A new actor with the fixture skeleton "duo" (caller keeps the creation reference).
    static ActorDesc* makeActor(const char* hitArea = "", const char* idle = "", const char* active = "",
                                const char* tapSound = "");

    // Touch id 1 down (and up) at a design point.
    static void tap(float x, float y);
    static void touchDown(float x, float y) { events()->dispatchTouchesBegan(1, {x, y}); }
    static void touchUp(float x, float y) { events()->dispatchTouchesEnded(1, {x, y}); }

    // Sounds started since the test began (or since the last clearSounds).
    std::vector<Played> played() const;
    std::vector<std::string> playedNames() const;
    void clearSounds() { m_trace.clear(); }
    // Names of the levels changed to, with their times.
    std::vector<Played> levelChanges() const;

    eng::trace::Capture m_trace;
    eng::LogCapture m_log;
};

}  // namespace actortest
