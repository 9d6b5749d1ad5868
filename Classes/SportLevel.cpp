// The exercise scene: set-up, the programme's steps and cues, pause, and leaving.
#include "Classes/SportLevel.h"

#include <cstdio>

#include "Classes/HouseAds.h"
#include "Classes/InGameMenu.h"
#include "Classes/LocaManager.h"
#include "Classes/Parents/CaptionLayer.h"
#include "Classes/Parents/PlayedDays.h"
#include "engine/base/Log.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/services/Analytics.h"
#include "engine/services/Device.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Text.h"
#include "helpers/ActorLayer/ActorDesc.h"
#include "helpers/ActorLayer/SpeakingMouth.h"
#include "helpers/sound/SoundFX_HSS.h"

SportLevel* g_level = nullptr;

namespace {

constexpr int kMenuZOrder = 1000000000;
constexpr int kDefaultCuePeriod = 4;
constexpr float kCueFloatLimit = 0.01f;    // float values up to this mark voice cues, above it random lines
constexpr float kVoiceSecondsLeft = 2.5f;  // no voice line starts with this little left (countdown units)
constexpr double kFirstSecondMark = 0.01;  // elapsed time after which the countdown adds its second
constexpr const char* kSelectorLevel = "sc-00-selector";

}  // namespace

// ---- Construction and set-up ------------------------------------------------------------------------

eng::Node* SportLevel::createLevel(const char* name) {
    // The level comes back autoreleased, or null (and deleted) when its set-up fails.
    return eng::initAutoreleased(new SportLevel(LevelDesc(name, "", "")), &SportLevel::init);
}

SportLevel::SportLevel(LevelDesc const& desc) : BaseLevel(desc) {
    m_stepTimer = nullptr;
    m_levelName = desc.sceneFile;
    g_level = this;
    fillSportLevelDescs(m_programmes);
}

SportLevel::~SportLevel() {
    if (g_level == this) g_level = nullptr;
    if (m_stepTimer) m_stepTimer->release();
    deleteSportLevelDescs(m_programmes);
}

bool SportLevel::init() {
    const std::string levelName = m_sceneFile;
    m_sceneFile += ".csb";
    if (!BaseLevel::init()) return false;

    eng::Node* wall = m_sceneRoot ? m_sceneRoot->getChildByName("bkg-wall") : nullptr;
    if (!wall || wall->getContentSize().width <= 0.f)
        eng::engineLog("SportLevel: scene '%s' has no usable 'bkg-wall'", m_sceneFile.c_str());
    else
        wall->setScale(m_visibleSize.width / wall->getContentSize().width);

    const auto found = m_programmes.find(levelName);
    if (found == m_programmes.end()) {
        eng::engineLog("SportLevel: no programme for '%s'", levelName.c_str());
        return false;
    }
    m_programme = found->second;

    if (m_actorRoot) {
        m_actor =
            new ActorDesc(m_programme->skeleton.c_str(), "", m_programme->idleAnimation.c_str(), "", "");
        addActor(m_actor);
        m_actor->release();  // the layer holds the actor from here on
    } else {
        // The character cannot stand anywhere; the programme still runs (sounds, countdown, leaving).
        eng::engineLog("SportLevel: scene '%s' has no 'spine-node', no character", m_sceneFile.c_str());
    }

    m_menu = InGameMenu::create();
    if (m_menu) {
        m_menu->setLocalZOrder(kMenuZOrder);
        m_menu->setCountVisible(false);
        addChild(m_menu);
        m_menu->m_onHome = [this] { onBack(); };
    }
    if (CaptionLayer::isEnabled()) {
        // Written in the countdown's font, under the menu and the ads.
        const std::string font = m_menu && m_menu->m_countLabel ? m_menu->m_countLabel->getFontName() : "";
        m_captions =
            CaptionLayer::create(eng::Director::getInstance()->getVisibleOrigin(), m_visibleSize, font);
        if (m_captions) addChild(m_captions, kMenuZOrder - 1);
    }

    m_lastRandomLine = -1;
    showFullScreenAds(true, nullptr);
    return true;
}

void SportLevel::onLevelInit(const char* levelName) {
    const std::string event = std::string("SC_SCENE_ENTER") + (levelName ? levelName : "");
    eng::AnalyticsClient::flurry().logEvent(event);
    eng::AnalyticsClient::googleAnalytics().logEvent(event, "", "", 0);
}

// ---- Transitions and frames -------------------------------------------------------------------------

void SportLevel::onEnterTransitionDidFinish() {
    BaseLevel::onEnterTransitionDidFinish();
    m_stepIndex = -1;
    m_paused = false;
    if (m_programme && !m_programme->themeMusic.empty())
        getSoundManager()->playMusic(m_programme->themeMusic.c_str(), true);
}

void SportLevel::onExitTransitionDidStart() {
    getSoundManager()->stopMusic();
    // Skips the actor layer's exit step: the character keeps moving during the cross-fade (the programme
    // stopped when the leave was asked for).
    eng::Layer::onExitTransitionDidStart();
}

void SportLevel::update(float dt) {
    BaseLevel::update(dt);
    // Only a running step counts down: once the programme has ended, or the scene is leaving, the
    // countdown keeps the value it showed last.
    if (!m_paused && m_menu && m_stepTimer) m_menu->setCountDown(static_cast<int>(getSecondsLeft()));
}

// ---- Play, pause and the steps ----------------------------------------------------------------------

void SportLevel::startSportActions() {
    // Play tapped together with Home: the scene is on its way out and starts nothing.
    if (m_leaving) return;
    // The first Play starts the programme, whatever came before it (a menu file that shows Pause first);
    // a Play while it runs must not start a second step timer.
    if (m_stepIndex < 0 && !m_stepTimer) {
        if (m_menu) m_menu->setCountVisible(true);
        onNextAction();
        update(0.f);
        scheduleUpdate();
    }
    if (m_actor && m_actor->m_skeleton) m_actor->m_skeleton->setTimeScale(1.f);
    resumeTimersAndActions();
    m_paused = false;
}

void SportLevel::pauseSportActions() {
    if (m_menu) m_menu->setCountVisible(true);
    if (m_actor && m_actor->m_skeleton) m_actor->m_skeleton->setTimeScale(0.f);
    pauseTimersAndActions();
    m_paused = true;
}

void SportLevel::onNextAction() {
    if (m_stepTimer) {
        m_stepTimer->release();
        m_stepTimer = nullptr;
    }
    ++m_stepIndex;
    if (!m_programme || m_stepIndex >= static_cast<int>(m_programme->actions.size())) {
        if (m_programme) played_days::recordToday();  // the week page marks this morning
        showFullScreenAds(false, kSelectorLevel);
        return;
    }

    const ActionDesc& step = m_programme->actions[m_stepIndex];
    if (!step.voice.empty()) playFXbyCondition(step.voice.c_str());
    m_cuePeriod = kDefaultCuePeriod;

    eng::skel::SkeletonAnimation* skeleton = m_actor ? m_actor->m_skeleton : nullptr;
    if (skeleton) {
        if (skeleton->findAnimation(step.animation))
            skeleton->setAnimation(0, step.animation, true);
        else
            eng::engineLog("SportLevel: skeleton '%s' has no animation '%s'", m_programme->skeleton.c_str(),
                           step.animation.c_str());
    }
    m_loopCount = 0;
    if (skeleton) {
        skeleton->setEventListener([this](int trackIndex, const eng::skel::SkeletonEvent& event) {
            spAnimationEventListener(trackIndex, event);
        });
    }

    m_stepTimer = eng::Sequence::create(eng::DelayTime::create(step.duration),
                                        eng::CallFunc::create([this] { onNextAction(); }));
    m_stepTimer->retain();  // kept while it runs, so the countdown never reads a freed action
    runAction(m_stepTimer);
}

float SportLevel::getSecondsLeft() {
    auto* timer = dynamic_cast<eng::ActionInterval*>(m_stepTimer);
    if (!timer) {
        if (!m_programme || m_programme->actions.empty()) return 0.f;
        return m_programme->actions.front().duration;
    }
    const double elapsed = timer->getElapsed();
    const double left = timer->getDuration() - elapsed + (elapsed > kFirstSecondMark ? 1.0 : 0.0);
    return static_cast<float>(left);
}

void SportLevel::playFXbyCondition(const char* name) {
    if (!ENG_CHECK(name != nullptr)) return;
    if (m_leaving || getSecondsLeft() <= kVoiceSecondsLeft) return;
    const std::string path = LocaManager::getInstance()->fixVoiceoverPath(name);
    const int handle = getSoundManager()->playFX(path.c_str(), false, false);
    // The character says it: its mouth moves with the line.
    if (handle != 0 && m_actor) SpeakingMouth::speak(m_actor->m_skeleton, path);
    if (m_captions) m_captions->showLine(name, getSoundManager()->getFXLength(path.c_str()));
}

void SportLevel::spAnimationEventListener(int /*trackIndex*/, const eng::skel::SkeletonEvent& event) {
    if (!event.data) return;
    const std::string& name = event.getName();
    if (name == "loop-end") {
        ++m_loopCount;
        if (event.intValue != 0) m_cuePeriod = event.intValue;
    }

    if (event.floatValue <= kCueFloatLimit) {
        // The period is never 0 (it starts at 4 and only non-zero values replace it); checked all the same.
        if (m_cuePeriod != 0 && m_loopCount % m_cuePeriod + 1 == event.intValue)
            playFXbyCondition(name.c_str());
        return;
    }
    if (m_loopCount != event.intValue || !m_programme || m_programme->randomLineCount < 1) return;
    int line = 1;
    if (m_programme->randomLineCount > 1) {
        do {
            line = eng::random(1, m_programme->randomLineCount);
        } while (line == m_lastRandomLine);
    }
    m_lastRandomLine = line;
    char lineName[128];
    std::snprintf(lineName, sizeof lineName, "%s%d", m_programme->randomLinePrefix.c_str(), line);
    playFXbyCondition(lineName);
}

// ---- Leaving ----------------------------------------------------------------------------------------

void SportLevel::onBack() {
    showFullScreenAds(false, kSelectorLevel);
}

void SportLevel::showFullScreenAds(bool atStart, const char* nextLevel) {
    // A second back key, the last step's end or Home after the leave: the scene is going already.
    if (m_leaving) return;
    const std::string target = nextLevel ? nextLevel : "";
    const TAdsRecord* record = getAdsRecord(m_levelName);
    // The visible area as it is now: a turned screen may have changed it since the level was made.
    if (record && record->atStart == atStart && takeAdsDayStamp(*record) &&
        showHouseAd(this, eng::Director::getInstance()->getVisibleSize(), *record, adsHandOver(target)))
        return;
    if (!atStart && !target.empty() && beginLeavingProgramme()) finishLeaving(target);
}

bool SportLevel::beginLeavingProgramme() {
    if (!beginLeaving()) return false;
    if (m_stepTimer) {
        stopAction(m_stepTimer);
        m_stepTimer->release();
        m_stepTimer = nullptr;
    }
    return true;
}

AdsHandOver SportLevel::adsHandOver(const std::string& target) {
    // A start ad only goes away, and not once the scene is leaving; dismissing an end ad is the leave.
    if (target.empty()) return {[this] { return !m_leaving; }, nullptr};
    return {[this] { return beginLeavingProgramme(); }, [this, target] { finishLeaving(target); }};
}
