// The About scene "sc-about", behind the parental gate: the credits by role, the store-rating button, a
// strip of buttons for other apps, and the way back to the day selector. Main thread only.
#pragma once

#include "Classes/BaseLevel.h"

namespace eng {
class Ref;
}

class ScAbout : public BaseLevel {
public:
    // The registered factory: the level with scene file name + ".csb", set up; null when set-up fails.
    static eng::Node* createLevel(const char* name);

    explicit ScAbout(const LevelDesc& desc);
    ~ScAbout() override;

    // Loads the scene, wires the close, rate and other-app buttons and fills every label from the text
    // table in the current language. False when the base set-up fails.
    bool init() override;

    // Click handler of "close-btn" (sender null from the back key): back to the day selector; a button
    // sender clicks and is disabled first. Nothing once the scene is leaving.
    void onMenuBtn(eng::Ref* sender);
    // Click handler of "rate-btn": disabled for the rest of the visit, clicks, opens the store page.
    void onRateBtn(eng::Ref* sender);
    // The back key: onMenuBtn without a sender, so without a click.
    void onBack() override;

    // The name of the other-app button `number` (1, 2, ...) of the strip, and the number hidden there.
    static constexpr const char* kCrossPromoButtonFormat = "crosspromo-btn-%d";
    static constexpr int kHiddenCrossPromoButton = 2;
};
