// The day selector: the picture of the week with its day areas, the sound switch, the gate before the
// About scene, and the voice-over preload.
#include "Classes/SelectorLevel.h"

#include "Classes/LocaManager.h"
#include "Classes/SoundNames.h"
#include "Classes/UI/CaptchaPopup.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Button.h"
#include "helpers/sound/SoundFX_HSS.h"

namespace {

constexpr const char* kScreenSkeleton = "00-screen";
constexpr const char* kAnimalSkeletons[] = {"tiger", "cat"};
constexpr const char* kAnimalStartAnim = "active";
constexpr const char* kSelectorAnimKey = "KEY_SELECTOR_SKELETON_ANIMATION";
constexpr const char* kAboutButton = "sc-001-about";
constexpr const char* kSoundOnButton = "sc-001-sound-on";
constexpr const char* kSoundOffButton = "sc-001-sound-off";
constexpr const char* kGateFile = "CaptchaPopup.csb";
constexpr const char* kAboutLevel = "sc-about";

struct DayArea {
    const char* hitArea;
    const char* level;
};
constexpr DayArea kDayAreas[] = {
    {"select-bb-1", "sc-01-cat"},   {"select-bb-2", "sc-02-rabbit"}, {"select-bb-3", "sc-03-fox"},
    {"select-bb-4", "sc-04-koala"}, {"select-bb-5", "sc-05-panda"},  {"select-bb-6", "sc-06-dog"},
    {"select-bb-7", "sc-07-tiger"},
};

// The animation the picture plays in the current language ("active" or "active-eng").
const std::string& selectorAnimation() {
    return LocaManager::getInstance()->getValue(kSelectorAnimKey);
}

}  // namespace

eng::Node* SelectorLevel::createLevel(const char* name) {
    // The level comes back autoreleased, or null (and deleted) when its set-up fails.
    return eng::initAutoreleased(new SelectorLevel(LevelDesc(name, "", "")), &SelectorLevel::init);
}

SelectorLevel::SelectorLevel(const LevelDesc& desc) : BaseLevel(desc) {}

SelectorLevel::~SelectorLevel() = default;

bool SelectorLevel::init() {
    m_sceneFile += ".csb";
    getSoundManager()->preloadFX(GameSounds::kStartGame);
    if (!BaseLevel::init()) return false;

    for (const DayArea& area : kDayAreas) m_dayLevels[area.hitArea] = area.level;
    if (m_actorRoot == nullptr) {
        // The loader has named a file that did not load; a file without the node is named here.
        if (m_sceneRoot != nullptr)
            eng::engineLog("selector: %s has no node \"spine-node\"; the animals are not shown",
                           m_sceneFile.c_str());
    } else {
        for (const char* animal : kAnimalSkeletons) {
            auto* actor = new ActorDesc(animal, "", "", "", "");
            if (loadSkeletonWithAnimation(actor, kAnimalStartAnim)) actor->m_startAnim = kAnimalStartAnim;
            addHeldActor(actor);
        }

        const std::string& animation = selectorAnimation();
        auto* screen = new ActorDesc(kScreenSkeleton, "", "", animation.c_str(), "");
        if (loadSkeletonWithAnimation(screen, animation))
            screen->m_poseAnim = animation;
        else
            screen->m_activeAnim.clear();
        for (const auto& [hitArea, level] : m_dayLevels) {
            screen->addTouchHandler(
                hitArea.c_str(), [this](ActorDesc* actor, const char* name) { return onDayTap(actor, name); },
                0);
        }
        m_screenActor = addHeldActor(screen);
    }

    if (m_sceneRoot != nullptr) {
        if (eng::ui::Button* about = findButton(kAboutButton))
            about->addClickEventListener([this](eng::Ref* sender) { onPackagedTapped(sender); });
        m_soundOnButton = findButton(kSoundOnButton);
        m_soundOffButton = findButton(kSoundOffButton);
        for (eng::ui::Button* button : {m_soundOnButton, m_soundOffButton}) {
            if (button != nullptr)
                button->addClickEventListener([this](eng::Ref* sender) { onSoundTapped(sender); });
        }
    }
    updateSoundButtons();
    precacheAllSoundSamples();
    getSoundManager()->playFX(GameSounds::kStartGame, false, false);
    return true;
}

bool SelectorLevel::loadSkeletonWithAnimation(ActorDesc* actor, const std::string& animation) {
    // The skeleton is made here, before the layer poses and plays it, so that a skeleton without the
    // animation is reported once and stands in its setup pose instead of being asked for it again.
    actor->initWithSkeletonName(actor->m_name);
    eng::skel::SkeletonAnimation* skeleton = actor->m_skeleton;
    if (skeleton == nullptr || !skeleton->isLoaded()) return false;  // its loader has said why
    if (skeleton->findAnimation(animation) != nullptr) return true;
    eng::engineLog("selector: skeleton \"%s\" has no animation \"%s\"", actor->m_name.c_str(),
                   animation.c_str());
    return false;
}

ActorDesc* SelectorLevel::addHeldActor(ActorDesc* actor) {
    addActor(actor);
    const bool held = !m_actors.empty() && m_actors.back() == actor;
    actor->release();
    return held ? actor : nullptr;
}

eng::ui::Button* SelectorLevel::findButton(const char* name) const {
    auto* button = m_sceneRoot->getChildByName<eng::ui::Button>(name);
    if (button == nullptr) eng::engineLog("selector: %s has no button \"%s\"", m_sceneFile.c_str(), name);
    return button;
}

void SelectorLevel::onEnterTransitionDidFinish() {
    BaseLevel::onEnterTransitionDidFinish();
    if (m_screenActor == nullptr || m_screenActor->m_skeleton == nullptr) return;
    if (m_screenActor->m_activeAnim.empty()) return;  // reported at set-up
    m_screenActor->m_skeleton->setAnimation(0, selectorAnimation(), false);
}

bool SelectorLevel::onDayTap(ActorDesc* /*actor*/, const char* hitArea) {
    if (m_leaving) return false;
    const auto day = m_dayLevels.find(hitArea != nullptr ? hitArea : "");
    if (day == m_dayLevels.end()) {
        ENG_ASSERT_LOG();
        return false;
    }
    getSoundManager()->playFX(GameSounds::kClick, false, false);
    // A day whose level could not be built leaves the selector as it was, still answering taps.
    changeLevelOnce(day->second);
    return false;
}

void SelectorLevel::onSoundTapped(eng::Ref* /*sender*/) {
    ISoundManager* sound = getSoundManager();
    sound->setSfxEnabled(!sound->isSfxEnabled());
    // After the switch: heard when sound comes on, silent when it goes off.
    sound->playFX(GameSounds::kClick, false, false);
    updateSoundButtons();
}

void SelectorLevel::updateSoundButtons() {
    const bool soundOn = getSoundManager()->isSfxEnabled();
    if (m_soundOffButton != nullptr) m_soundOffButton->setVisible(soundOn);
    if (m_soundOnButton != nullptr) m_soundOnButton->setVisible(!soundOn);
}

void SelectorLevel::onPackagedTapped(eng::Ref* /*sender*/) {
    CaptchaPopup* gate = CaptchaPopup::create();
    if (gate == nullptr) return;
    gate->setFile(kGateFile);
    gate->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
    gate->m_delegate = this;  // after setFile, which clears it
    addChild(gate);
}

void SelectorLevel::onRightAnswer() {
    // A day tapped in the same frame has already taken the child on.
    if (m_leaving) return;
    getSoundManager()->playFX(GameSounds::kClick, false, false);
    changeLevelOnce(kAboutLevel);
}

void SelectorLevel::onWrongAnswer() {}

void SelectorLevel::onBack() {
    eng::Director::getInstance()->end();
}

void SelectorLevel::precacheAllSoundSamples() {
    const LocaManager* loca = LocaManager::getInstance();
    ISoundManager* sound = getSoundManager();
    for (const char* name : GameSounds::kSelectorPreloadSamples)
        sound->preloadFX(loca->fixVoiceoverPath(name).c_str());
}
