// The director: runs the scenes frame by frame on its clock, owns the scheduler, the action manager and
// the event dispatcher, and hands frames to the renderer. Main thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/core/Ref.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace eng {

class Node;
class Scene;
class TransitionScene;
class GLView;
class Scheduler;
class ActionManager;
class EventDispatcher;

// Draws one frame of a scene (the render library implements it): visit the scene and present it.
class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    virtual void renderFrame(Node* scene) = 0;
    // Drops the cached resources that no node uses any more; called once a replaced scene is gone.
    virtual void releaseUnusedResources() {}
};

// Real: frames are paced at the interval and dt is measured. Virtual: each frame advances exactly one
// interval and nothing sleeps (tests and headless runs).
enum class ClockMode { Real, Virtual };

enum class Projection { _2D, _3D };

class Director {
public:
    static Director* getInstance();

    // ---- Scenes ---------------------------------------------------------------------------------
    // Starts the first scene at the start of the next frame (same as replaceScene).
    void runWithScene(Scene* scene);
    // Replaces the running scene at the start of the next frame. A transition scene runs the change
    // through it; a plain one changes at once: old onExitTransitionDidStart, old onExit and clean-up,
    // new onEnter, new onEnterTransitionDidFinish. The old scene is released afterwards. A later request
    // in the same frame wins; a change during a running transition completes that transition first.
    // Null is refused with an assertion line.
    void replaceScene(Scene* scene);
    // The running scene (a transition while one runs), or null.
    Scene* getRunningScene() const { return m_runningScene.get(); }
    // True while a scene change waits for the next frame.
    bool hasPendingScene() const { return static_cast<bool>(m_nextScene); }

    // ---- Frames ---------------------------------------------------------------------------------
    // Seconds per frame (default 1/60); non-positive values are refused with a log line.
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return m_animationInterval; }
    // Stopped frames freeze timers, actions and transitions; the clock and frame listeners go on.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return m_animating; }
    // Ends the app: the running scene exits at the next frame, the view closes and frames stop.
    void end();
    bool isEnded() const { return m_ended; }

    void setClockMode(ClockMode mode);
    ClockMode getClockMode() const { return m_clockMode; }
    // Real clock only: whether mainLoop sleeps until the next frame is due (the default), or returns at
    // once because its caller paces the frames (a browser's animation frames, where the main thread
    // must never wait).
    void setPacesFrames(bool paces) { m_pacesFrames = paces; }
    // Seconds on the director's clock (also the trace's "t"); any thread may read it.
    double getTotalTime() const { return m_totalTime.load(std::memory_order_relaxed); }
    uint64_t getTotalFrames() const { return m_totalFrames; }
    // dt of the last frame.
    double getDeltaTime() const { return m_deltaTime; }

    // Runs one frame: poll the view, perform a pending scene change, update actions, scheduled callbacks
    // and the transition (when animating), call the frame listeners, draw (see setDrawEveryFrame),
    // drain the release pool; in real mode it then sleeps until the next frame is due.
    void mainLoop();
    // Runs frames until `seconds` of clock have passed (rounded to whole frames).
    void runFor(double seconds);
    void runFrames(uint64_t frames);

    // ---- Subsystems -----------------------------------------------------------------------------
    Scheduler* getScheduler() const { return m_scheduler.get(); }
    ActionManager* getActionManager() const { return m_actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return m_eventDispatcher.get(); }

    // Called once per frame after the update, before drawing, with the frame's dt (also while frames
    // are stopped). Listeners may be added or removed from inside a listener. Returns the id.
    int addFrameListener(std::function<void(double dt)> listener);
    void removeFrameListener(int id);

    // ---- View and drawing -----------------------------------------------------------------------
    // Retains the view.
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return m_view.get(); }
    // Design size of the view (zero without a view).
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const { return m_contentScaleFactor; }
    void setDisplayStats(bool display) { m_displayStats = display; }
    bool isDisplayStats() const { return m_displayStats; }
    void setProjection2D() { m_projection = Projection::_2D; }
    void setProjection(Projection projection) { m_projection = projection; }
    Projection getProjection() const { return m_projection; }

    // Not owned; null means frames are never drawn.
    void setFrameRenderer(FrameRenderer* renderer) { m_frameRenderer = renderer; }
    FrameRenderer* getFrameRenderer() const { return m_frameRenderer; }
    // Windowed runs draw every animating frame; otherwise only frames asked for with requestDraw.
    void setDrawEveryFrame(bool every) { m_drawEveryFrame = every; }
    bool isDrawEveryFrame() const { return m_drawEveryFrame; }
    // Draws the current frame (this frame when asked from a frame listener, else the next).
    void requestDraw() { m_drawRequested = true; }
    // Draws the running scene now through the frame renderer and presents it.
    void drawScene();

    // Returns to the initial state (tests): the running scene exits, every scene, listener, callback and
    // action goes, the pool is drained, the clock and settings are reset (virtual clock, 1/60 s).
    void reset();

    // Resets first, so that the scenes leave while the director they reach still answers (the engine's
    // teardown, Engine::shutdown()).
    ~Director();

private:
    Director();
    void performSceneChange();
    void finishTransition();
    void purge();
    void tearDownRunningScene();

    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ActionManager> m_actionManager;
    std::unique_ptr<EventDispatcher> m_eventDispatcher;

    RefPtr<Scene> m_runningScene;
    RefPtr<Scene> m_nextScene;
    RefPtr<GLView> m_view;
    FrameRenderer* m_frameRenderer = nullptr;

    struct FrameListener {
        int id;
        std::function<void(double)> fn;
    };
    std::vector<FrameListener> m_frameListeners;
    int m_nextFrameListenerId = 1;

    ClockMode m_clockMode = ClockMode::Virtual;
    double m_animationInterval = 1.0 / 60.0;
    std::atomic<double> m_totalTime{0.0};  // read by the trace from any thread
    double m_deltaTime = 0.0;
    uint64_t m_totalFrames = 0;
    double m_lastFrameWall = -1.0;  // real mode: steady-clock seconds at the previous frame
    double m_nextFrameWall = -1.0;  // real mode: when the next frame is due
    bool m_pacesFrames = true;
    bool m_animating = true;
    bool m_ended = false;
    bool m_purgePending = false;
    bool m_drawEveryFrame = false;
    bool m_drawRequested = false;
    bool m_sceneLetGo = false;  // an outgoing scene was released this frame: free what only it used
    bool m_displayStats = false;
    float m_contentScaleFactor = 1.f;
    Projection m_projection = Projection::_2D;
};

}  // namespace eng
