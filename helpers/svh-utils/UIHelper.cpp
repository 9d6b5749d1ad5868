// Button-press feedback through the sound manager and the device's vibration.
#include "helpers/svh-utils/UIHelper.h"

#include "Classes/SoundNames.h"
#include "engine/services/Device.h"
#include "helpers/sound/SoundFX_HSS.h"
#include "helpers/svh-utils/SettingsManager.h"

namespace {
constexpr float kClickVibrationSeconds = 0.07f;
}

void UIHelper::onButtonClick() {
    // getInstance() creates the manager when none exists yet, so the result is dereferenced
    // without a null check.
    const SettingsManager& settings = *SettingsManager::getInstance();
    // Read afresh on each press; a key absent from the store reads as false, which means no
    // feedback.
    if (settings.getBool("soundEnabled"))
        getSoundManager()->playFX(GameSounds::kButtonFeedback, false, false);
    if (settings.getBool("vibroEnabled")) eng::Device::vibrate(kClickVibrationSeconds);
}
