// The base level: back key, attention delay and the shake effect.
#include "Classes/BaseLevel.h"

#include "engine/core/ActionEase.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "helpers/LevelManager/LevelManager.h"

namespace {

constexpr float kAttentionDelay = 5.f;
constexpr unsigned kShakeCount = 5;
// One swell takes two halves, 0.2 s up and 0.2 s down, so five of them last 5 × 0.4 = 2 s.
constexpr float kShakeHalf = 0.2f;
constexpr float kShakeScale = 1.15f;
constexpr float kShakeEaseRate = 2.f;

}  // namespace

BaseLevel::BaseLevel(const LevelDesc& desc) : ActorLayer(desc) {}

BaseLevel::~BaseLevel() = default;

bool BaseLevel::init() {
    if (!ActorLayer::init()) return false;
    m_keyHandlers.push_back(
        [this](eng::EventKeyboard::KeyCode code, bool released) { return onKeyEvent(code, released); });
    return true;
}

void BaseLevel::onAttention() {}

void BaseLevel::onBack() {}

bool BaseLevel::onKeyEvent(eng::EventKeyboard::KeyCode code, bool released) {
    // The press itself goes unhandled; acting on the release alone gives one onBack() for each
    // full press.
    if (released && code == eng::EventKeyboard::KeyCode::KEY_BACK) {
        onBack();
        return true;
    }
    return false;
}

void BaseLevel::scheduleAttentionEffect() {
    // The finished action is freed by the engine: forget it first, so that a later request never stops
    // whatever new action took its place in memory.
    eng::Action* action = runAction(
        eng::Sequence::create(eng::DelayTime::create(kAttentionDelay), eng::CallFunc::create([this] {
                                  m_attentionAction = nullptr;
                                  onAttention();
                              })));
    // The field still names the older request here. Were the new action stored first, this line
    // would stop the new one and leave the old one running.
    if (m_attentionAction) stopAction(m_attentionAction);
    m_attentionAction = action;
}

void BaseLevel::shakeActor(ActorDesc* actor) {
    eng::Node* node = actor ? actor->getNode() : nullptr;
    if (!node) return;
    // Both targets are absolute scales, so a node that starts at 0.5 grows to 1.15 and ends at 1,
    // not back at 0.5.
    auto* swell = eng::Sequence::create(
        eng::EaseIn::create(eng::ScaleTo::create(kShakeHalf, kShakeScale), kShakeEaseRate),
        eng::EaseOut::create(eng::ScaleTo::create(kShakeHalf, 1.f), kShakeEaseRate));
    node->runAction(eng::Repeat::create(swell, kShakeCount));
}

eng::Node* BaseLevel::changeLevelOnce(const std::string& name) {
    return beginLeaving() ? finishLeaving(name) : nullptr;
}

bool BaseLevel::beginLeaving() {
    if (m_leaving) return false;
    // Set before the registry is asked, so a trigger that arrives while the next level is being
    // built is refused.
    m_leaving = true;
    return true;
}

eng::Node* BaseLevel::finishLeaving(const std::string& name) {
    eng::Node* next = LevelMgr::getInstance()->changeLevel(name);
    // After a successful change the mark stays, which turns away further requests during the
    // cross-fade.
    if (next == nullptr) m_leaving = false;
    return next;
}
