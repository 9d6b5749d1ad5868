// Transitions between scenes: the director runs one in place of the incoming scene until it finishes.
// Main thread only.
#pragma once

#include "engine/core/Scene.h"

namespace eng {

// Runs for a duration with two scenes alive: at its start the outgoing scene gets
// onExitTransitionDidStart and the incoming one onEnter; at its end the outgoing scene gets onExit
// and clean-up, the incoming one onEnterTransitionDidFinish and becomes the running scene, and the
// outgoing scene is released. Neither scene is a child of the transition; it draws both.
class TransitionScene : public Scene {
public:
    ~TransitionScene() override;

    Scene* getInScene() const { return m_inScene.get(); }
    Scene* getOutScene() const { return m_outScene.get(); }
    float getDuration() const { return m_duration; }
    // Progress 0..1.
    float getProgress() const;
    bool isFinished() const { return m_finished; }

    // Director hooks: `start` sets the outgoing scene (may be null) and runs the start steps; `step`
    // advances by dt and answers true once the duration is over; `finish` runs the end steps (the
    // director makes the incoming scene the running one first).
    void start(Scene* outgoing);
    bool step(double dt);
    void finish();

    void visit(RenderQueue& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) override;

protected:
    TransitionScene() = default;
    bool initWithDuration(float duration, Scene* incoming);
    // Called at start and after each step with the progress 0..1.
    virtual void onProgress(float progress);
    // Called when the transition ends, before the outgoing scene exits.
    virtual void onFinish();

private:
    RefPtr<Scene> m_inScene;
    RefPtr<Scene> m_outScene;
    float m_duration = 0.f;
    double m_elapsed = 0.0;
    bool m_started = false;
    bool m_finished = false;
};

// Fades the outgoing scene out while the incoming one, drawn above it, fades in (through the scenes'
// opacity, which cascades to their nodes).
class TransitionCrossFade : public TransitionScene {
public:
    // A cross-fade of `duration` seconds to `incoming` (autoreleased); null, with an assertion line,
    // when `incoming` is null.
    static TransitionCrossFade* create(float duration, Scene* incoming);

protected:
    TransitionCrossFade() = default;
    void onProgress(float progress) override;
    void onFinish() override;
};

}  // namespace eng
