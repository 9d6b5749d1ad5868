// The captions switch and the week button of About.
#include "Classes/Parents/AboutParentButtons.h"

#include <string>

#include "Classes/LocaManager.h"
#include "Classes/Parents/CaptionLayer.h"
#include "Classes/Parents/Pill.h"
#include "Classes/Parents/WeekPage.h"
#include "Classes/SoundNames.h"
#include "engine/core/Director.h"
#include "engine/ui/LayoutPass.h"
#include "engine/ui/Text.h"
#include "helpers/sound/SoundFX_HSS.h"

namespace {

constexpr const char* kFontFrom = "rate-label";  // the buttons write in About's own bold font
constexpr const char* kStrip = "crosspromo-scrollview";
constexpr const char* kHolder = "parent-buttons";
constexpr eng::Size kButtonSize{240.f, 62.f};  // fits between the strip's outer buttons, clear of them
constexpr float kGap = 16.f;
constexpr float kFootHeight = 150.f;  // the holder's height at the foot of a layout without the strip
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

    // A holder of the strip's size under the strip's own layout rule, so that the buttons stay over the
    // strip's middle on every screen and follow it when the visible area changes; without a strip, a
    // holder along the foot of the screen.
    eng::ui::Layout* holder = eng::ui::Layout::create();
    holder->setName(kHolder);
    eng::ui::LayoutRule rule;
    if (const auto* strip = layout->getChildByName<eng::ui::Widget>(kStrip)) {
        holder->setContentSize(strip->getContentSize());
        holder->setAnchorPoint(strip->getAnchorPoint());
        holder->setPosition(strip->getPosition());
        rule = strip->getLayoutRule();
    } else {
        holder->setContentSize({layout->getContentSize().width, kFootHeight});
        rule.left = 0.f;
        rule.right = 0.f;
        rule.percentY = 5.f;
    }
    holder->setLayoutRule(rule);
    eng::ui::applyLayoutRule(holder, layout->getContentSize());
    layout->addChild(holder);
    const eng::Vec2 centre{holder->getContentSize().width / 2.f, holder->getContentSize().height / 2.f};

    eng::ui::Layout* captions = makeButton("captions-btn", loca->getValue(captionsKey()), font);
    captions->setPosition({centre.x - kButtonSize.width / 2.f, centre.y + kGap / 2.f});
    captions->addClickEventListener([captions](eng::Ref*) {
        getSoundManager()->playFX(GameSounds::kClick, false, false);
        CaptionLayer::setEnabled(!CaptionLayer::isEnabled());
        if (auto* label = captions->getChildByName<eng::ui::Text>("captions-btn-label"))
            label->setString(LocaManager::getInstance()->getValue(captionsKey()));
    });
    holder->addChild(captions);

    eng::ui::Layout* week = makeButton("week-btn", loca->getValue("KEY_WEEK_BUTTON"), font);
    week->setPosition({centre.x - kButtonSize.width / 2.f, centre.y - kGap / 2.f - kButtonSize.height});
    week->addClickEventListener([level, font](eng::Ref*) {
        getSoundManager()->playFX(GameSounds::kClick, false, false);
        WeekPage::openOn(level, font);
    });
    holder->addChild(week);
}
