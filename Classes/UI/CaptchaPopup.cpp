// The parental gate: loading its file, drawing questions, answering and closing.
#include "Classes/UI/CaptchaPopup.h"

#include <cstdio>

#include "Classes/UI/CaptchaPopupReader.h"
#include "engine/base/Log.h"
#include "engine/core/ActionEase.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/scene/NodeReaderRegistry.h"
#include "engine/scene/SceneReader.h"
#include "engine/services/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "helpers/svh-utils/UIHelper.h"

namespace {
// 2 is the smallest sum that splits into two addends of at least 1. With 1, refresh() would ask
// for a first addend between 1 and 0.
constexpr int kLowestSum = 2;
constexpr int kHighestSum = 10;
// The range must hold clearly more than four numbers, because refresh() redraws until a wrong
// answer differs from the sum and from the earlier wrong ones. With ten numbers, at least seven
// are still free at the last draw.
constexpr int kLowestWrongAnswer = 1;
constexpr int kHighestWrongAnswer = 10;
constexpr int kRightTag = 1;
constexpr int kWrongTag = 0;

// The pop-in: invisible for a moment, overshoot, settle.
constexpr float kHiddenSeconds = 0.09f;
constexpr float kOvershootSeconds = 0.15f;
constexpr float kOvershootScale = 1.1f;
constexpr float kSettleSeconds = 0.06f;

// `format` must take exactly one int. Text beyond 31 characters is cut off; "answer-btn-3" needs
// 12.
std::string formatInt(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
}  // namespace

bool isElementExist(const std::vector<int>& values, int value) {
    for (int element : values) {
        if (element == value) return true;
    }
    return false;
}

CaptchaPopup* CaptchaPopup::create() {
    return eng::initAutoreleased(new CaptchaPopup(), &CaptchaPopup::init);
}

CaptchaPopup::~CaptchaPopup() = default;

// Null for an index outside 0 to 3, and also for a valid one whose button has not been bound by
// setFile().
eng::ui::Button* CaptchaPopup::getAnswerButton(int index) const {
    if (index < 0 || index >= kAnswerCount) return nullptr;
    return m_answerButtons[static_cast<size_t>(index)];
}

void CaptchaPopup::setFile(const std::string& path) {
    m_delegate = nullptr;
    // Registered before the load below, which needs the reader for the file's nodes of this class.
    eng::NodeReaderRegistry::registerReader(kReaderName, [] { return CaptchaPopupReader::getInstance(); });

    eng::Node* content = eng::SceneReader::createNodeWithFile(path);
    if (content == nullptr) {
        // The loader has logged why; a gate without content must not stand in the child's way.
        closeWhenOnStage();
        return;
    }
    addChild(content);
    // The content is already a child here, so when a node is missing it leaves the stage together
    // with the popup. No click handler is attached yet at that point.
    if (!bindContent(content)) {
        closeWhenOnStage();
        return;
    }

    for (eng::ui::Button* button : m_answerButtons) {
        button->addClickEventListener([this](eng::Ref* sender) { onAnswer(sender); });
    }
    // A tap on the background closes the gate without telling the delegate anything.
    m_background->addClickEventListener([this](eng::Ref* sender) { onClose(sender); });

    refresh();
    startPopIn();
}

// The background and the panel are looked up directly under the content, the label and the buttons
// under the panel. The search stops at the first missing node, so later members stay unset.
bool CaptchaPopup::bindContent(eng::Node* content) {
    auto missing = [](const std::string& name) {
        eng::engineLog("CaptchaPopup: the gate's file has no node '%s'; the gate closes", name.c_str());
        return false;
    };
    m_background = content->getChildByName<eng::ui::Widget>(kBackgroundName);
    if (m_background == nullptr) return missing(kBackgroundName);
    m_panel = content->getChildByName(kPanelName);
    if (m_panel == nullptr) return missing(kPanelName);
    m_equationLabel = m_panel->getChildByName<eng::ui::Text>(kEquationLabelName);
    if (m_equationLabel == nullptr) return missing(kEquationLabelName);
    for (int i = 0; i < kAnswerCount; ++i) {
        const std::string name = formatInt(kAnswerButtonFormat, i);
        eng::ui::Button* button = m_panel->getChildByName<eng::ui::Button>(name);
        if (button == nullptr) return missing(name);
        m_answerButtons[static_cast<size_t>(i)] = button;
    }
    return true;
}

void CaptchaPopup::refresh() {
    const int sum = eng::random(kLowestSum, kHighestSum);
    // The upper bound sum - 1 leaves at least 1 for the second addend: sum 7 with first addend 3
    // asks "3 + 4 = ", while sum 2 can only give "1 + 1 = ".
    const int firstAddend = eng::random(1, sum - 1);
    char question[64];
    std::snprintf(question, sizeof question, "%d + %d = ", firstAddend, sum - firstAddend);
    m_question = question;
    if (m_equationLabel != nullptr) m_equationLabel->setString(m_question + "?");

    const int rightIndex = eng::random(0, kAnswerCount - 1);
    std::vector<int> wrongAnswers;
    for (int i = 0; i < kAnswerCount; ++i) {
        int shown = sum;
        int tag = kRightTag;
        if (i != rightIndex) {
            do {
                shown = eng::random(kLowestWrongAnswer, kHighestWrongAnswer);
            } while (shown == sum || isElementExist(wrongAnswers, shown));
            wrongAnswers.push_back(shown);
            tag = kWrongTag;
        }
        eng::ui::Button* button = m_answerButtons[static_cast<size_t>(i)];
        // Without bound buttons the question is still drawn and kept in m_question; only the
        // display is skipped.
        if (button == nullptr) continue;
        button->setTag(tag);
        button->setTitleText(formatInt("%d", shown));
    }
}

void CaptchaPopup::startPopIn() {
    // Set at once so the panel is not seen at full size before the sequence starts. The first step
    // then scales from 0 to 0 and serves purely as a delay; the whole pop-in takes 0.3 seconds.
    m_panel->setScale(0.f);
    m_panel->runAction(eng::Sequence::create(
        eng::EaseQuarticActionOut::create(eng::ScaleTo::create(kHiddenSeconds, 0.f)),
        eng::EaseQuarticActionOut::create(eng::ScaleTo::create(kOvershootSeconds, kOvershootScale)),
        eng::EaseQuarticActionIn::create(eng::ScaleTo::create(kSettleSeconds, 1.f))));
}

void CaptchaPopup::onAnswer(eng::Ref* sender) {
    UIHelper::onButtonClick();
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!ENG_CHECK(button != nullptr)) return;
    if (m_delegate != nullptr) {
        // Any tag other than 0 counts as right, so the answer depends on the tags refresh() wrote
        // and not on the button's title.
        if (button->getTag() != kWrongTag)
            m_delegate->onRightAnswer();
        else
            m_delegate->onWrongAnswer();
    }
    // Comes last because the removal can free the popup; the delegate has been told by then, and
    // no member is used afterwards.
    onClose(nullptr);
}

void CaptchaPopup::onClose(eng::Ref* /*sender*/) {
    removeFromParentAndCleanup(true);
}

// For setFile(), which can fail before the opener has added the popup to a parent, when there is
// nothing yet to remove it from.
void CaptchaPopup::closeWhenOnStage() {
    // Actions of a node off stage wait, so this runs on the popup's first frame on stage.
    runAction(eng::CallFunc::create([this] { onClose(nullptr); }));
}
