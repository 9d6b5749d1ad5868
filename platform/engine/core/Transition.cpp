// Scene transitions: the timed hand-over from the outgoing to the incoming scene.
#include "engine/core/Transition.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Plays two scenes through a timed hand-over. `start` takes the outgoing scene, `step` adds time
// and passes the progress to the `onProgress` hook, and `finish` ends the outgoing scene and drops
// it. `m_started` and `m_finished` guard the order: `step` and `finish` do nothing before `start`,
// and `finish` takes effect once. The cross-fade overrides the hooks to turn progress into scene
// opacities.
TransitionScene::~TransitionScene() = default;

bool TransitionScene::initWithDuration(float duration, Scene* incoming) {
    if (!ENG_CHECK(incoming != nullptr)) return false;
    if (!Scene::init()) return false;
    m_inScene = incoming;
    // A zero, negative, infinite or NaN duration becomes 0; the first step after the start then
    // answers true, even with a dt of 0.
    m_duration = std::isfinite(duration) && duration > 0.f ? duration : 0.f;
    return true;
}

float TransitionScene::getProgress() const {
    if (m_duration <= 0.f) return m_started ? 1.f : 0.f;
    return static_cast<float>(std::min(1.0, m_elapsed / m_duration));
}

void TransitionScene::start(Scene* outgoing) {
    if (!ENG_CHECK(!m_started)) return;
    m_started = true;
    m_outScene = outgoing;
    Scene::onEnter();
    onProgress(0.f);
    if (m_outScene) m_outScene->onExitTransitionDidStart();
    m_inScene->onEnter();
}

bool TransitionScene::step(double dt) {
    if (!m_started || m_finished) return m_finished;
    m_elapsed += dt;
    onProgress(getProgress());
    // The tolerance absorbs rounding: sixty steps of 1/60 may add up to slightly less than 1.
    return m_elapsed + 1e-6 >= m_duration;
}

void TransitionScene::finish() {
    if (!m_started || m_finished) return;
    m_finished = true;
    onFinish();
    // Moved out only after `onFinish`, which still reads `getOutScene`; the local reference keeps
    // the scene alive through `onExit` and `cleanup`.
    RefPtr<Scene> outgoing = std::move(m_outScene);
    if (outgoing) {
        outgoing->onExit();
        outgoing->cleanup();
    }
    m_inScene->onEnterTransitionDidFinish();
    // `outgoing` is released here; the incoming scene is kept by whoever runs it.
}

void TransitionScene::onProgress(float) {}
void TransitionScene::onFinish() {}

void TransitionScene::visit(RenderQueue& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) {
    if (!isVisible()) return;
    if (m_outScene && !m_finished) m_outScene->visit(renderer, parentToWorld, parentFlags);
    m_inScene->visit(renderer, parentToWorld, parentFlags);
}

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* incoming) {
    return initAutoreleased(new TransitionCrossFade(), &TransitionCrossFade::initWithDuration, duration, incoming);
}

void TransitionCrossFade::onProgress(float progress) {
    const auto level = [](float p) {
        // At progress 0.25 the outgoing scene gets 191 (from 191.25) and the incoming one 64 (from
        // 63.75).
        return static_cast<uint8_t>(std::lround(std::clamp(p, 0.f, 1.f) * 255.f));
    };
    if (getOutScene()) getOutScene()->setOpacity(level(1.f - progress));
    getInScene()->setOpacity(level(progress));
}

void TransitionCrossFade::onFinish() {
    if (getOutScene()) getOutScene()->setOpacity(255);
    getInScene()->setOpacity(255);
}

}  // namespace eng
