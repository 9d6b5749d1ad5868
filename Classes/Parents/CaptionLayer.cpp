// Captions: the voice lines' texts on readable pills, timed by the lines' lengths.
#include "Classes/Parents/CaptionLayer.h"

#include <algorithm>

#include "Classes/LocaManager.h"
#include "Classes/Parents/ParentSettings.h"
#include "Classes/Parents/PhraseTable.h"
#include "Classes/Parents/Pill.h"
#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/core/Director.h"
#include "engine/render/Label.h"
#include "helpers/svh-utils/SettingsManager.h"

namespace {

// Large, white on a dark slate pill (contrast about 10:1 whatever grass lies behind).
constexpr float kFontSize = 32.f;
constexpr eng::Color3B kPillColor{34, 62, 82};
constexpr eng::Color4B kTextColor{255, 255, 255, 255};
constexpr float kMaxPillWidth = 580.f;  // design units, of the 640 the screen is wide
constexpr float kPadX = 26.f;
constexpr float kPadY = 10.f;
constexpr float kGap = 10.f;
// The foot of the lowest pill above the bottom edge, as a fraction of the visible height: over the
// grass in front of the feet, clear of the bottom 5 % and far below the character's face.
constexpr float kFootFraction = 0.06f;

}  // namespace

bool CaptionLayer::isEnabled() {
    return SettingsManager::getInstance()->getBool(kCaptionsEnabledKey);
}

void CaptionLayer::setEnabled(bool enabled) {
    SettingsManager::getInstance()->setBool(kCaptionsEnabledKey, enabled);
}

CaptionLayer* CaptionLayer::create(const eng::Vec2& origin, const eng::Size& size,
                                   const std::string& fontFile) {
    auto* layer = new CaptionLayer();
    layer->m_origin = origin;
    layer->m_fontFile = fontFile;
    CaptionLayer* made = eng::initAutoreleased(layer, &CaptionLayer::init);
    if (made != nullptr) made->setContentSize(size);
    return made;
}

void CaptionLayer::showLine(const std::string& name, double seconds) {
    const bool russian = LocaManager::getInstance()->getLangCode() == "ru";
    const PhraseTable& table = PhraseTable::shipped();
    if (table.size() == 0) return;  // a pack without the table: said once when it was read
    const std::string* text = table.text(name, russian);
    if (text == nullptr) {
        eng::engineLog("captions: no text for the voice line \"%s\"", name.c_str());
        return;
    }
    if (!(seconds > 0.0)) return;  // no sound file to time it by: its absence has been logged

    eng::Label* label = eng::Label::createWithTTF(*text, m_fontFile, kFontSize);
    label->setTextColor(kTextColor);
    label->setHorizontalAlignment(eng::TextHAlignment::CENTER);
    label->setMaxLineWidth(kMaxPillWidth - 2.f * kPadX);
    const eng::Size textSize = label->getContentSize();
    const eng::Size pillSize{std::min(kMaxPillWidth, textSize.width + 2.f * kPadX),
                             textSize.height + 2.f * kPadY};
    eng::ui::Layout* pill = createPill(pillSize, kPillColor);
    pill->setName("caption-pill");
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition({pillSize.width / 2.f, pillSize.height / 2.f});
    pill->addChild(label);
    addChild(pill);

    m_shown.push_back({name, *text, pill, seconds});
    restack();
    if (m_shown.size() == 1) scheduleUpdate();
    eng::trace::Event("caption.show")
        .add("name", name)
        .add("text", *text)
        .add("seconds", seconds)
        .add("stacked", static_cast<int>(m_shown.size()));
}

std::vector<std::string> CaptionLayer::shownTexts() const {
    std::vector<std::string> texts;
    for (const Shown& shown : m_shown) texts.push_back(shown.text);
    return texts;
}

void CaptionLayer::update(float dt) {
    for (Shown& shown : m_shown) shown.left -= dt;
    // A line ends in the first frame at or after its end.
    bool changed = false;
    for (size_t i = m_shown.size(); i-- > 0;) {
        if (m_shown[i].left > 1e-6) continue;
        hide(i);
        changed = true;
    }
    if (changed) restack();
    if (m_shown.empty()) unscheduleUpdate();
}

void CaptionLayer::onExit() {
    // Lines still speaking vanish with the scene.
    while (!m_shown.empty()) hide(m_shown.size() - 1);
    eng::Node::onExit();
}

void CaptionLayer::hide(size_t index) {
    eng::trace::Event("caption.hide").add("name", m_shown[index].name);
    m_shown[index].pill->removeFromParent();
    m_shown.erase(m_shown.begin() + static_cast<std::ptrdiff_t>(index));
}

void CaptionLayer::onVisibleSizeChanged(const eng::Size& after) {
    m_origin = eng::Director::getInstance()->getVisibleOrigin();
    setContentSize(after);
    restack();
}

void CaptionLayer::restack() {
    const eng::Size& area = getContentSize();
    float y = m_origin.y + area.height * kFootFraction;
    for (const Shown& shown : m_shown) {
        const eng::Size size = shown.pill->getContentSize();
        shown.pill->setPosition({m_origin.x + (area.width - size.width) / 2.f, y});
        y += size.height + kGap;
    }
}
