// The director: frame loop, clocks, scene changes and transitions.
#include "engine/core/Director.h"

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Engine.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Transition.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace eng {
namespace {

// A real-clock frame after a long stall (a debugger, a suspended process) counts at most this long.
constexpr double kMaxRealDelta = 0.25;

// Steady clock rather than the system clock, so a change of the date can't make a frame's delta
// negative or huge. Only differences between two readings mean anything.
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The constructor is private, so the object is made by a lambda written inside this member, which
// has access to it. Engine owns the result, and its default teardown deletes it, which runs
// reset() through the destructor.
Director* Director::getInstance() {
    return Engine::part<Director>(EnginePart::Director, [] { return new Director(); });
}

Director::Director()
    : m_scheduler(std::make_unique<Scheduler>()),
      m_actionManager(std::make_unique<ActionManager>()),
      m_eventDispatcher(std::make_unique<EventDispatcher>()) {
    // The lambda captures this object, so the destructor has to take the clock away again.
    trace::setClock([this] { return getTotalTime(); });
}

// ---- Scenes ---------------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (m_runningScene) engineLog("runWithScene: a scene is already running; replacing it");
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!ENG_CHECK(scene != nullptr)) return;
    // Only queued here: a scene may ask for its own replacement from one of its callbacks, and it
    // must not be torn down while that code is still running.
    m_nextScene = scene;
}

void Director::performSceneChange() {
    // Taken out before any scene callback runs, so a replaceScene() made from onExit or onEnter
    // becomes a new request for the following frame.
    RefPtr<Scene> next = std::move(m_nextScene);
    if (auto* running = dynamic_cast<TransitionScene*>(m_runningScene.get())) {
        // Must come before `old` is read: it makes the incoming scene the running one, so the
        // change below starts from that scene and not from the half-done transition.
        if (!running->isFinished()) finishTransition();
    }
    RefPtr<Scene> old = m_runningScene;
    auto* transition = dynamic_cast<TransitionScene*>(next.get());
    trace::Event("scene.replace").add("transition", transition != nullptr);
    if (transition) {
        m_runningScene = next;
        transition->start(old.get());  // the transition keeps the old scene until it ends
        return;
    }
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    // Set between the two halves: getRunningScene() still answers the old scene during its exit
    // calls and already answers the new one in onEnter.
    m_runningScene = next;
    next->onEnter();
    next->onEnterTransitionDidFinish();
    m_sceneLetGo = old != nullptr;
    // `old` is released here.
}

void Director::finishTransition() {
    // Keeps the transition alive once m_runningScene, reassigned below, no longer refers to it.
    RefPtr<Scene> holder = m_runningScene;
    auto* transition = dynamic_cast<TransitionScene*>(holder.get());
    if (!transition) return;
    m_runningScene = transition->getInScene();
    transition->finish();
    transition->onExit();
    transition->cleanup();
    m_sceneLetGo = true;  // the transition and the scene it faded out go with `holder`
}

void Director::tearDownRunningScene() {
    if (auto* transition = dynamic_cast<TransitionScene*>(m_runningScene.get())) {
        if (!transition->isFinished()) finishTransition();
    }
    // Unlike a scene change, the member is emptied first, so no scene counts as running during
    // these exit calls.
    RefPtr<Scene> old = std::move(m_runningScene);
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
}

// ---- Frames ---------------------------------------------------------------------------------------

void Director::setAnimationInterval(double seconds) {
    // Written as a negated comparison so that NaN is refused too; infinity needs the second test.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) {
        engineLog("setAnimationInterval: %g s refused", seconds);
        return;
    }
    m_animationInterval = seconds;
    m_nextFrameWall = -1.0;
}

void Director::stopAnimation() {
    m_animating = false;
}

void Director::startAnimation() {
    m_animating = true;
    m_lastFrameWall = -1.0;  // the time spent stopped does not count as one long frame
    m_nextFrameWall = -1.0;
}

void Director::end() {
    // A repeated call must not arm the purge again once it has run.
    if (m_ended) return;
    m_ended = true;
    m_purgePending = true;
}

void Director::purge() {
    m_purgePending = false;
    // Dropped before the teardown, so a scene still waiting for its turn never enters.
    m_nextScene.reset();
    tearDownRunningScene();
    m_eventDispatcher->cancelAllTouches();
    AutoreleasePool::getInstance().clear();
    if (m_view) m_view->end();
}

void Director::setClockMode(ClockMode mode) {
    m_clockMode = mode;
    m_lastFrameWall = -1.0;
    m_nextFrameWall = -1.0;
}

void Director::mainLoop() {
    // Tested before m_ended because end() sets both flags; the other way round the teardown would
    // never run.
    if (m_purgePending) {
        purge();
        return;
    }
    if (m_ended) return;
    if (m_view) m_view->pollEvents();

    double dt = m_animationInterval;
    if (m_clockMode == ClockMode::Real) {
        const double now = wallSeconds();
        // Without an earlier stamp (first frame, restart, change of clock mode) the frame counts
        // as one interval. After a stall of 2 s, dt is 0.25.
        dt = m_lastFrameWall < 0.0 ? m_animationInterval
                                   : std::clamp(now - m_lastFrameWall, 0.0, kMaxRealDelta);
        m_lastFrameWall = now;
    }
    m_deltaTime = dt;
    // A separate load and store is enough because only the main thread writes; other threads just
    // read the value, and nothing else is ordered by it.
    m_totalTime.store(m_totalTime.load(std::memory_order_relaxed) + dt, std::memory_order_relaxed);
    ++m_totalFrames;

    if (m_animating) {
        // Done ahead of the updates, so a new scene gets this frame's actions and callbacks, and a
        // new transition takes its first step at once.
        if (m_nextScene) performSceneChange();
        m_actionManager->update(dt);
        m_scheduler->update(dt);
        if (auto* transition = dynamic_cast<TransitionScene*>(m_runningScene.get())) {
            if (transition->step(dt)) finishTransition();
        }
    }

    // Listeners may add or remove listeners: call by id over a snapshot.
    std::vector<int> ids;
    ids.reserve(m_frameListeners.size());
    for (const auto& l : m_frameListeners) ids.push_back(l.id);
    // Each id is looked up again because indexes shift when listeners go. One removed earlier in
    // this pass is no longer found and is skipped; one added now is first called next frame.
    for (int id : ids) {
        for (size_t i = 0; i < m_frameListeners.size(); ++i) {
            if (m_frameListeners[i].id != id) continue;
            auto fn = m_frameListeners[i].fn;  // a copy: the listener may remove itself
            fn(dt);
            break;
        }
    }

    if (m_animating && (m_drawEveryFrame || m_drawRequested)) {
        // Cleared before drawing, so a request made while drawing holds for the next frame. While
        // animation is stopped, a request stays pending.
        m_drawRequested = false;
        drawScene();
    }
    AutoreleasePool::getInstance().clear();
    // After the drain, so that nothing of the scene that left still holds its resources.
    if (m_sceneLetGo) {
        m_sceneLetGo = false;
        if (m_frameRenderer) m_frameRenderer->releaseUnusedResources();
    }

    if (m_clockMode == ClockMode::Real && m_pacesFrames) {
        const double now = wallSeconds();
        // The old due time is kept unless the frame overran by more than one interval. At 1/60 s,
        // 5 ms of work leaves a sleep of about 11.7 ms, while 20 ms of work restarts the schedule
        // from now instead of rushing frames to catch up.
        if (m_nextFrameWall < 0.0 || now - m_nextFrameWall > m_animationInterval) m_nextFrameWall = now;
        m_nextFrameWall += m_animationInterval;
        const double wait = m_nextFrameWall - now;
        if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
}

void Director::runFor(double seconds) {
    if (!(seconds > 0.0)) return;
    // 0.5 s at 1/60 s gives 30 frames. Rounding keeps a quotient just under 30 from losing one;
    // less than half an interval runs none.
    runFrames(static_cast<uint64_t>(std::llround(seconds / m_animationInterval)));
}

void Director::runFrames(uint64_t frames) {
    for (uint64_t i = 0; i < frames; ++i) {
        // After end() one more pass is let through, the one that purges.
        if (m_ended && !m_purgePending) break;
        mainLoop();
    }
}

int Director::addFrameListener(std::function<void(double dt)> listener) {
    if (!ENG_CHECK(static_cast<bool>(listener))) return 0;
    // Ids start at 1, so 0 can signal a refusal. reset() leaves the counter alone, so an id from
    // before it can't remove a newer listener.
    const int id = m_nextFrameListenerId++;
    m_frameListeners.push_back({id, std::move(listener)});
    return id;
}

void Director::removeFrameListener(int id) {
    for (auto it = m_frameListeners.begin(); it != m_frameListeners.end(); ++it) {
        if (it->id == id) {
            m_frameListeners.erase(it);
            return;
        }
    }
}

// ---- View and drawing -----------------------------------------------------------------------------

void Director::setOpenGLView(GLView* view) {
    m_view = view;
}

Size Director::getWinSize() const {
    return m_view ? m_view->getDesignResolutionSize() : Size::ZERO;
}
Size Director::getVisibleSize() const {
    return m_view ? m_view->getVisibleSize() : Size::ZERO;
}
Vec2 Director::getVisibleOrigin() const {
    return m_view ? m_view->getVisibleOrigin() : Vec2::ZERO;
}

void Director::setContentScaleFactor(float factor) {
    if (!(factor > 0.f) || !std::isfinite(factor)) {
        engineLog("setContentScaleFactor: %g refused", static_cast<double>(factor));
        return;
    }
    m_contentScaleFactor = factor;
}

void Director::drawScene() {
    // The view is optional: without one the frame is still rendered, just not swapped.
    if (!m_frameRenderer || !m_runningScene) return;
    m_frameRenderer->renderFrame(m_runningScene.get());
    if (m_view) m_view->swapBuffers();
}

Director::~Director() {
    reset();
    trace::setClock(nullptr);  // the trace must not read a director that is gone
}

void Director::reset() {
    m_nextScene.reset();
    tearDownRunningScene();
    // The scenes have left by now, with the managers still working for their exit calls; this
    // clears whatever they left behind. The three subsystems are emptied, not rebuilt, so pointers
    // to them stay valid.
    m_actionManager->removeAllActions();
    m_scheduler->unscheduleAll();
    m_eventDispatcher->cancelAllTouches();
    m_eventDispatcher->removeAllEventListeners();
    m_eventDispatcher->setEnabled(true);
    m_eventDispatcher->setAccelerometerEnabled(false);
    m_frameListeners.clear();
    // Draining can release objects that autorelease others in turn.
    for (int i = 0; i < 8 && AutoreleasePool::getInstance().size() > 0; ++i)
        AutoreleasePool::getInstance().clear();
    m_view.reset();
    m_frameRenderer = nullptr;
    m_clockMode = ClockMode::Virtual;
    m_animationInterval = 1.0 / 60.0;
    m_totalTime.store(0.0, std::memory_order_relaxed);
    m_deltaTime = 0.0;
    m_totalFrames = 0;
    m_lastFrameWall = -1.0;
    m_nextFrameWall = -1.0;
    m_animating = true;
    m_ended = false;
    m_purgePending = false;
    m_drawEveryFrame = false;
    m_drawRequested = false;
    m_sceneLetGo = false;
    m_displayStats = false;
    m_contentScaleFactor = 1.f;
    m_projection = Projection::_2D;
}

}  // namespace eng
