// The parental gate: a popup asking a small addition with four numbered answers, exactly one right,
// that tells its opener how it was answered and then closes. Main thread only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "Classes/UI/CaptchaDelegate.h"
#include "engine/core/Node.h"

namespace eng::ui {
class Button;
class Text;
class Widget;
}  // namespace eng::ui

class CaptchaPopup : public eng::Node {
public:
    // A new empty popup (autoreleased), or null when memory is short or the node set-up fails.
    static CaptchaPopup* create();
    ~CaptchaPopup() override;

    // Loads the gate's scene file below the popup, wires its buttons, draws the first question and
    // starts the pop-in of the panel. Clears m_delegate: the opener sets it afterwards. A file that does
    // not load, or lacks one of the nodes the gate needs, leaves a popup that removes itself as soon as
    // it is on stage (one log line names the missing node).
    void setFile(const std::string& path);
    // Draws a new question: a sum from 2 to 10 of two addends of at least 1, and four distinct numbers
    // on the buttons, the sum on the one tagged 1, the others from 1 to 10 tagged 0.
    void refresh();
    // Click handler of the answer buttons: press feedback, the delegate told by the sender's tag, close.
    void onAnswer(eng::Ref* sender);
    // Removes the popup from its parent with clean-up; `sender` is ignored and may be null.
    void onClose(eng::Ref* sender);

    // Receives the answer; not owned; null until the opener sets it (after setFile).
    CaptchaDelegate* m_delegate = nullptr;

    // What the gate shows, for its opener and its tests.
    const std::string& getQuestion() const { return m_question; }
    eng::ui::Text* getEquationLabel() const { return m_equationLabel; }
    eng::ui::Button* getAnswerButton(int index) const;

    // The names the gate's scene file provides.
    static constexpr const char* kBackgroundName = "captcha-popup-bkg";
    static constexpr const char* kPanelName = "captcha-popup-panel";
    static constexpr const char* kEquationLabelName = "eqautionLabel";
    static constexpr const char* kAnswerButtonFormat = "answer-btn-%d";
    static constexpr const char* kReaderName = "CaptchaPopupNodeReader";
    static constexpr int kAnswerCount = 4;

protected:
    CaptchaPopup() = default;

private:
    // Finds the nodes of the loaded content; false (with one log line) when one is missing.
    bool bindContent(eng::Node* content);
    void startPopIn();
    void closeWhenOnStage();

    std::string m_question;
    eng::ui::Text* m_equationLabel = nullptr;
    std::array<eng::ui::Button*, kAnswerCount> m_answerButtons{};
    eng::ui::Widget* m_background = nullptr;
    eng::Node* m_panel = nullptr;
};

// True when `value` occurs in `values` (linear search).
bool isElementExist(const std::vector<int>& values, int value);
