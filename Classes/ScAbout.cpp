// The About scene: credits, rating, other apps, and back to the selector.
#include "Classes/ScAbout.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "Classes/LocaManager.h"
#include "Classes/MenuLinks.h"
#include "Classes/Parents/AboutParentButtons.h"
#include "Classes/Parents/WeekPage.h"
#include "Classes/SoundNames.h"
#include "engine/base/Log.h"
#include "engine/services/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "helpers/sound/SoundFX_HSS.h"

namespace {

constexpr const char* kSelectorLevel = "sc-00-selector";
constexpr const char* kLayoutName = "layout";
constexpr const char* kCloseButton = "close-btn";
constexpr const char* kRateButton = "rate-btn";
constexpr const char* kCrossPromoView = "crosspromo-scrollview";
constexpr const char* kNoTextShown = "NO LOCA";  // what the text table answers for a key without text

// The label names are looked up at any depth below the layout node, so a label may move inside the
// layout as long as it keeps its name.
struct LabelText {
    const char* label;
    const char* key;
};
// The headings outside the credits.
constexpr LabelText kHeadingLabels[] = {
    {"other-apps-label", "KEY_OTHER_APPS"},
    {"rate-label", "KEY_RATE_APP"},
};
// The credits in the order of kLocaCredits: the label of each role and the label of its person.
struct CreditLabels {
    const char* role;
    const char* person;
};
// Row i here is filled from kLocaCredits[i], so reordering one table without the other puts names
// under the wrong roles.
constexpr CreditLabels kCreditLabels[] = {
    {"concept-label", "concept-name-label"},
    {"illustration-label", "illustration-name-label"},
    {"programming-label", "programming-name-label"},
    {"animation-label", "animation-name-label"},
    {"music-label", "music-name-label"},
    {"reader-label", "reader-name-label"},
};
// The fill loop in init indexes both tables with one counter, so unequal lengths would read past
// the end of kLocaCredits or drop credits. Only the length is checked here, not the order.
static_assert(std::size(kCreditLabels) == std::size(kLocaCredits));

// Disables a widget sender so that a second tap does nothing.
void disableSender(eng::Ref* sender) {
    // The cast gives null for a null sender or one that is not a widget, and the call then does
    // nothing.
    if (auto* widget = dynamic_cast<eng::ui::Widget*>(sender)) widget->setEnabled(false);
}

}  // namespace

eng::Node* ScAbout::createLevel(const char* name) {
    // A null name becomes an empty one, leaving just ".csb"; "sc-about" gives "sc-about.csb".
    const std::string sceneFile = std::string(name != nullptr ? name : "") + ".csb";
    // The level comes back autoreleased, or null (and deleted) when its set-up fails.
    return eng::initAutoreleased(new ScAbout(LevelDesc(sceneFile.c_str(), "", "")), &ScAbout::init);
}

ScAbout::ScAbout(const LevelDesc& desc) : BaseLevel(desc) {}

ScAbout::~ScAbout() = default;

bool ScAbout::init() {
    if (!BaseLevel::init()) return false;

    // Whatever the scene file lacks, the back key still leads back to the selector.
    eng::Node* layout = m_sceneRoot != nullptr ? m_sceneRoot->getChildByName(kLayoutName) : nullptr;
    if (layout == nullptr) {
        if (m_sceneRoot != nullptr)
            eng::engineLog("about: %s has no node \"%s\"", m_sceneFile.c_str(), kLayoutName);
        return true;
    }
    auto find = [this, layout](const char* name) -> eng::Node* {
        eng::Node* node = layout->findDescendantByName(name);
        if (node == nullptr) eng::engineLog("about: %s has no node \"%s\"", m_sceneFile.c_str(), name);
        return node;
    };
    if (auto* close = dynamic_cast<eng::ui::Button*>(find(kCloseButton)))
        close->addClickEventListener([this](eng::Ref* sender) { onMenuBtn(sender); });
    if (auto* rate = dynamic_cast<eng::ui::Button*>(find(kRateButton)))
        rate->addClickEventListener([this](eng::Ref* sender) { onRateBtn(sender); });

    if (auto* strip = layout->getChildByName<eng::ui::ScrollView>(kCrossPromoView)) {
        strip->setScrollBarEnabled(false);
        for (size_t i = 0; i < kMenuCrossPromoUrls.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            char name[64];
            std::snprintf(name, sizeof name, kCrossPromoButtonFormat, number);
            auto* button = dynamic_cast<eng::ui::Button*>(strip->findDescendantByName(name));
            if (button == nullptr) {
                eng::engineLog("about: %s has no button \"%s\"", m_sceneFile.c_str(), name);
                continue;
            }
            if (number == kHiddenCrossPromoButton) button->setVisible(false);
            const std::string url = kMenuCrossPromoUrls[i];
            button->addClickEventListener([url](eng::Ref* sender) {
                disableSender(sender);
                getSoundManager()->playFX(GameSounds::kClick, false, false);
                eng::Device::openURL(url);
            });
        }
    } else {
        eng::engineLog("about: %s has no scroll view \"%s\"", m_sceneFile.c_str(), kCrossPromoView);
    }

    const LocaManager* loca = LocaManager::getInstance();
    auto fill = [this, &find, loca](const char* labelName, const char* key) {
        auto* label = dynamic_cast<eng::ui::Text*>(find(labelName));
        if (label == nullptr) return;
        const std::string& text = loca->getValue(key);
        if (text == kNoTextShown)
            eng::engineLog("about: %s: no text for %s in \"%s\"", m_sceneFile.c_str(), key,
                           loca->getLangCode().c_str());
        label->setString(text);
    };
    for (const LabelText& heading : kHeadingLabels) fill(heading.label, heading.key);
    for (size_t i = 0; i < std::size(kCreditLabels); ++i) {
        fill(kCreditLabels[i].role, kLocaCredits[i].roleKey);
        fill(kCreditLabels[i].person, kLocaCredits[i].personKey);
    }
    addAboutParentButtons(this, layout);
    return true;
}

void ScAbout::onMenuBtn(eng::Ref* sender) {
    // The close button and the back key in one frame: the first of them leaves, the other does nothing.
    if (m_leaving) return;
    if (sender != nullptr) {
        getSoundManager()->playFX(GameSounds::kClick, false, false);
        disableSender(sender);
    }
    changeLevelOnce(kSelectorLevel);
}

void ScAbout::onRateBtn(eng::Ref* sender) {
    disableSender(sender);
    getSoundManager()->playFX(GameSounds::kClick, false, false);
    eng::Device::openURL(kMenuStoreUrl);
}

void ScAbout::onBack() {
    // With the week page open, the back key closes the page and leaves About where it is.
    if (WeekPage::closeOn(this)) return;
    onMenuBtn(nullptr);
}
