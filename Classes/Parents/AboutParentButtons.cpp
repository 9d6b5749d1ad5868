// The captions switch and the week button of About.
#include "Classes/Parents/AboutParentButtons.h"

#include <string>

#include "Classes/LocaManager.h"
#include "Classes/Parents/CaptionLayer.h"
#include "Classes/Parents/Pill.h"
#include "Classes/Parents/WeekPage.h"
#include "Classes/SoundNames.h"
#include "engine/core/Director.h"
#include "engine/ui/Text.h"
#include "helpers/sound/SoundFX_HSS.h"

namespace {

constexpr const char* kFontFrom = "rate-label";  // the buttons write in About's own bold font
constexpr const char* kStrip = "crosspromo-scrollview";
constexpr eng::Size kButtonSize{200.f, 62.f};  // fits between the strip's outer buttons
constexpr float kGap = 12.f;
constexpr eng::Color3B kButtonColor{66, 120, 80};  // white text on it: 5:1
constexpr float kFontSize = 22.f;

const char* captionsKey() {
    return CaptionLayer::isEnabled() ? "KEY_CAPTIONS_ON" : "KEY_CAPTIONS_OFF";
}

eng::ui::Layout* makeButton(const char* name, const std::string& text, const std::string& font) {
    eng::ui::Layout* button = createPill(kButtonSize, kButtonColor);
    button->setName(name);
    button->setTouchEnabled(true);
    auto* label = eng::ui::Text::create(text, font, kFontSize);
    label->setName(std::string(name) + "-label");
    label->setTextColor({255, 255, 255, 255});
    label->setPosition({kButtonSize.width / 2.f, kButtonSize.height / 2.f});
    button->addChild(label);
    return button;
}

}  // namespace

void addAboutParentButtons(eng::Node* level, eng::Node* layout) {
    if (level == nullptr || layout == nullptr) return;
    const auto* fontSource = dynamic_cast<eng::ui::Text*>(layout->findDescendantByName(kFontFrom));
    const std::string font = fontSource != nullptr ? fontSource->getFontName() : std::string();
    const LocaManager* loca = LocaManager::getInstance();

    // The centre of the strip, in the layout's space; without a strip, low in the middle of the screen.
    eng::Vec2 centre{layout->getContentSize().width / 2.f, layout->getContentSize().height * 0.12f};
    if (const eng::Node* strip = layout->getChildByName(kStrip)) {
        const eng::Rect box = strip->getBoundingBox();
        centre = {box.getMidX(), box.getMidY()};
    }

    eng::ui::Layout* captions = makeButton("captions-btn", loca->getValue(captionsKey()), font);
    captions->setPosition({centre.x - kButtonSize.width / 2.f, centre.y + kGap / 2.f});
    captions->addClickEventListener([captions](eng::Ref*) {
        getSoundManager()->playFX(GameSounds::kClick, false, false);
        CaptionLayer::setEnabled(!CaptionLayer::isEnabled());
        if (auto* label = captions->getChildByName<eng::ui::Text>("captions-btn-label"))
            label->setString(LocaManager::getInstance()->getValue(captionsKey()));
    });
    layout->addChild(captions);

    eng::ui::Layout* week = makeButton("week-btn", loca->getValue("KEY_WEEK_BUTTON"), font);
    week->setPosition({centre.x - kButtonSize.width / 2.f, centre.y - kGap / 2.f - kButtonSize.height});
    week->addClickEventListener([level, font](eng::Ref*) {
        getSoundManager()->playFX(GameSounds::kClick, false, false);
        WeekPage::openOn(level, font);
    });
    layout->addChild(week);
}
