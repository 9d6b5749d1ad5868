// The boot screen: logo animation and jingle, then the day selector.
#include "Classes/ScIntro.h"

#include "Classes/SoundNames.h"
#include "engine/base/Log.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "helpers/sound/SoundFX_HSS.h"
#include "helpers/svh-utils/UtilsGeneric.h"

namespace {

constexpr const char* kSpineNodeName = "sc-bootscreen-spine-node";
constexpr const char* kSkeletonName = "bootscreen";
constexpr const char* kAnimationName = "animation";
constexpr const char* kNextLevel = "sc-00-selector";
constexpr float kHandOverDelay = 0.1f;

}  // namespace

eng::Node* ScIntro::createLevel(const char* name) {
    const std::string sceneFile = std::string(name ? name : "") + ".csb";
    // The level comes back autoreleased, or null (and deleted) when its set-up fails.
    return eng::initAutoreleased(new ScIntro(LevelDesc(sceneFile.c_str(), "", "")), &ScIntro::init);
}

ScIntro::ScIntro(const LevelDesc& desc) : BaseLevel(desc) {}

ScIntro::~ScIntro() = default;

bool ScIntro::init() {
    if (!BaseLevel::init()) return false;

    getSoundManager()->preloadFX(GameSounds::kLogo);

    // Whatever fails below, the root node still hands over to the selector: a broken resource must not
    // leave the child on a blank screen.
    eng::Node* root = m_sceneRoot ? m_sceneRoot : this;
    auto handOver = [this, root] {
        root->runAction(
            eng::Sequence::create(eng::DelayTime::create(kHandOverDelay),
                                  eng::CallFunc::create([this] { changeLevelOnce(kNextLevel); })));
    };

    eng::Node* spineNode = m_sceneRoot ? m_sceneRoot->getChildByName(kSpineNodeName) : nullptr;
    eng::skel::SkeletonAnimation* logo = nullptr;
    if (!spineNode) {
        // A scene file that did not load has been reported by the loader.
        if (m_sceneRoot)
            eng::engineLog("boot screen: no node \"%s\" in %s, no logo animation", kSpineNodeName,
                           m_sceneFile.c_str());
    } else {
        logo = UtilsGeneric::createSkeletonAnimation(kSkeletonName);
        spineNode->addChild(logo);
    }
    eng::skel::TrackEntry* entry = logo ? logo->setAnimation(0, kAnimationName, false) : nullptr;
    if (entry) {
        logo->setTrackCompleteListener(entry, [handOver](int, int) { handOver(); });
    } else {
        // The skeleton loader or the track has already said what is missing.
        handOver();
    }

    getSoundManager()->playFX(GameSounds::kLogo, false, false);
    return true;
}
