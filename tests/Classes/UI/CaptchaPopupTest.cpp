// The parental gate: the drawn questions and answers, tapping answers and the background, the pop-in,
// and gate files that lack a node.
#include "Classes/UI/CaptchaPopup.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <string>

#include "Classes/UI/CaptchaPopupReader.h"
#include "tests/Classes/support/MenusFixture.h"
#include "engine/base/Log.h"
#include "engine/scene/NodeReaderRegistry.h"
#include "engine/services/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace {

using tovo::test::MenusTest;

// Drives the parental gate through its real nodes and checks what it draws, whom it tells and when
// it leaves the stage. RecordingDelegate counts the answers and notes whether the gate still had a
// parent during each call, so its popup must be set before a tap. GateTest opens gates and keeps a
// reference to them, and readDraw turns the label and the buttons into numbers for the statistical
// test. The later tests load altered or absent gate files, and the last two need no stage at all.
class RecordingDelegate : public CaptchaDelegate {
public:
    virtual ~RecordingDelegate() = default;
    void onRightAnswer() override { record(&right); }
    void onWrongAnswer() override { record(&wrong); }

    CaptchaPopup* popup = nullptr;
    int right = 0;
    int wrong = 0;
    // Each call is ANDed in, so a single call made off stage keeps it false. It stays true when no
    // call comes, which is why the background cases can check it too.
    bool onStageWhenTold = true;

private:
    void record(int* counter) {
        ++*counter;
        onStageWhenTold = onStageWhenTold && popup != nullptr && popup->getParent() != nullptr;
    }
};

class GateTest : public MenusTest {
protected:
    // A gate loaded from the fixture file, on stage at the centre of the screen as the selector places it.
    CaptchaPopup* openGate(CaptchaDelegate* delegate) {
        CaptchaPopup* popup = CaptchaPopup::create();
        popup->setFile("CaptchaPopup.csb");
        popup->setPosition(320, 568);
        // Has to follow setFile, which resets the delegate to null.
        popup->m_delegate = delegate;
        show(popup);
        m_popup = popup;
        return popup;
    }

    // The button that carries tag `tag` (the right answer: 1).
    static eng::ui::Button* buttonTagged(const CaptchaPopup* popup, int tag) {
        // Returns the first match in index order. Tag 0 is on three buttons, so asking for it
        // gives the lowest-numbered wrong answer.
        for (int i = 0; i < CaptchaPopup::kAnswerCount; ++i) {
            if (popup->getAnswerButton(i)->getTag() == tag) return popup->getAnswerButton(i);
        }
        return nullptr;
    }

    // Keeps the gate alive after it has left the stage, so that a test can still ask for its
    // parent.
    eng::RefPtr<CaptchaPopup> m_popup;
};

// What one draw shows, read back from the label and the buttons.
struct Draw {
    int first = 0;
    int second = 0;
    // -1 means that no button carried the right answer's tag.
    int rightIndex = -1;
    std::array<int, 4> shown{};
};

Draw readDraw(const CaptchaPopup& popup) {
    Draw draw;
    char tail = 0;
    // The trailing %c is there to catch anything printed after the equals sign. "3 + 4 = "
    // converts two values because the blank is skipped and the input ends; "3 + 4 = 7" would
    // convert three and fail.
    EXPECT_EQ(std::sscanf(popup.getQuestion().c_str(), "%d + %d = %c", &draw.first, &draw.second, &tail), 2)
        << popup.getQuestion();
    EXPECT_EQ(popup.getEquationLabel()->getString(), popup.getQuestion() + "?");
    int rightTags = 0;
    for (int i = 0; i < 4; ++i) {
        const eng::ui::Button* button = popup.getAnswerButton(i);
        draw.shown[static_cast<size_t>(i)] = std::stoi(button->getTitleText());
        if (button->getTag() == 1) {
            ++rightTags;
            draw.rightIndex = i;
        } else {
            EXPECT_EQ(button->getTag(), 0);
        }
    }
    // Tag 1 must be on one button only, otherwise rightIndex would just name the last of several.
    EXPECT_EQ(rightTags, 1);
    return draw;
}

TEST_F(GateTest, EveryDrawKeepsTheRulesAndTheRightButtonMovesEvenly) {
    CaptchaPopup* popup = openGate(nullptr);
    // Must stop the test when null, since readDraw dereferences the label on every draw.
    ASSERT_NE(popup->getEquationLabel(), nullptr);
    EXPECT_EQ(popup->getQuestion().back(), ' ') << "the question keeps its trailing blank";

    constexpr int kDraws = 4000;
    std::array<int, 4> rightAt{};
    std::set<std::pair<int, int>> questions;
    // The two extreme sums are followed separately to show that wrong answers still cover the
    // whole range when the right one sits at either end of it.
    std::set<int> wrongForSumTwo, wrongForSumTen;
    // A fixed seed makes the counts below repeat from run to run, so the evenness check cannot
    // fail by chance now and then.
    eng::setRandomSeed(20261224);
    for (int n = 0; n < kDraws; ++n) {
        popup->refresh();
        const Draw draw = readDraw(*popup);
        const int sum = draw.first + draw.second;
        ASSERT_GE(draw.first, 1) << popup->getQuestion();
        ASSERT_GE(draw.second, 1) << popup->getQuestion();
        ASSERT_GE(sum, 2);
        ASSERT_LE(sum, 10);
        questions.insert({draw.first, draw.second});
        ASSERT_GE(draw.rightIndex, 0);
        ++rightAt[static_cast<size_t>(draw.rightIndex)];
        // Four distinct values mean that no wrong answer repeats another or equals the sum.
        std::set<int> distinct(draw.shown.begin(), draw.shown.end());
        ASSERT_EQ(distinct.size(), 4u) << popup->getQuestion();
        for (int i = 0; i < 4; ++i) {
            const int shown = draw.shown[static_cast<size_t>(i)];
            if (i == draw.rightIndex) {
                ASSERT_EQ(shown, sum);
                continue;
            }
            ASSERT_GE(shown, 1);
            ASSERT_LE(shown, 10);
            if (sum == 2) wrongForSumTwo.insert(shown);
            if (sum == 10) wrongForSumTen.insert(shown);
        }
    }
    // Every question of two addends from 1 up with a sum up to 10 turns up: 45 of them, 1 + 1 included.
    EXPECT_EQ(questions.size(), 45u);
    // Pairs are ordered, so 1 + 2 and 2 + 1 count as two. A sum s has s - 1 pairs, and 1 + 2 + ...
    // + 9 = 45 for the sums 2 to 10.
    EXPECT_TRUE(questions.count({1, 1}));
    // Every value from 1 to 10 except the sum itself must turn up as a wrong answer.
    EXPECT_EQ(wrongForSumTwo, (std::set<int>{1, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(wrongForSumTen, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (int count : rightAt) {
        // 4000 draws over four positions give 1000 each, with a tolerance of 125, so a count from
        // 875 to 1125 passes.
        EXPECT_NEAR(count, kDraws / 4, kDraws / 4 / 8)
            << "each position carries the right answer about as often";
    }
}

TEST_F(GateTest, AnAnswerTellsTheDelegateOnceWhileOnStageThenCloses) {
    enum Target { Right, Wrong, Background, BackgroundCorner };
    struct Case {
        const char* name;
        Target target;
        bool withDelegate;
        // The delegate calls expected for right and wrong answers, then how often the button sound
        // plays. An answer sounds even without a delegate; a background tap closes the gate
        // silently.
        int right, wrong, feedback;
    };
    const Case cases[] = {
        {"right answer", Right, true, 1, 0, 1},
        {"wrong answer", Wrong, true, 0, 1, 1},
        {"background", Background, true, 0, 0, 0},
        {"background corner", BackgroundCorner, true, 0, 0, 0},
        {"right answer without a delegate", Right, false, 0, 0, 1},
        {"wrong answer without a delegate", Wrong, false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDelegate delegate;
        CaptchaPopup* popup = openGate(c.withDelegate ? &delegate : nullptr);
        delegate.popup = popup;
        runFor(0.5);  // the pop-in has ended
        // Drops what was recorded while the gate opened, so that only sounds caused by the tap are
        // counted.
        m_trace.clear();

        eng::Vec2 at;
        switch (c.target) {
            case Right:
                at = centreOf(buttonTagged(popup, 1));
                break;
            case Wrong:
                at = centreOf(buttonTagged(popup, 0));
                break;
            case Background:
                at = eng::Vec2(320, 100);
                break;
            case BackgroundCorner:
                at = eng::Vec2(5, 1130);
                break;
        }
        tap(at);

        EXPECT_EQ(delegate.right, c.right);
        EXPECT_EQ(delegate.wrong, c.wrong);
        EXPECT_TRUE(delegate.onStageWhenTold);
        EXPECT_EQ(popup->getParent(), nullptr) << "the gate closed";
        EXPECT_EQ(soundsPlayed("fx-button"), static_cast<size_t>(c.feedback));
        // Releases the gate while this case's delegate still exists, and before the next case
        // opens another gate.
        m_popup.reset();
        runFor(0.1);
    }
}

TEST_F(GateTest, ATapOnThePanelBesideTheButtonsKeepsTheGateOpen) {
    RecordingDelegate delegate;
    CaptchaPopup* popup = openGate(&delegate);
    runFor(0.5);
    tap(eng::Vec2(320, 650));  // the panel, above the buttons and beside the question
    EXPECT_NE(popup->getParent(), nullptr);
    EXPECT_EQ(delegate.right + delegate.wrong, 0);
}

TEST_F(GateTest, ThePanelPopsInOverThreeQuarticSteps) {
    CaptchaPopup* popup = openGate(nullptr);
    // The panel is looked up under the popup's first child, not among the popup's own children.
    eng::Node* panel = popup->getChildren().front()->getChildByName(CaptchaPopup::kPanelName);
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->getScale(), 0.f);
    struct Sample {
        double at;  // seconds since the gate went on stage
        // The bounds are loose where the curve is steep. At 0.15 s the rise is 0.06 s into its
        // 0.15 s, or 40 percent: 1 - 0.6^4 is about 0.87, times 1.1 gives about 0.96. A linear
        // rise would be at 0.44 and fail the lower bound of 0.9.
        float low, high;
    };
    // 0.09 s hidden, 0.15 s out to 1.1 (quartic ease-out: most of the way early), 0.06 s back to 1.
    const Sample samples[] = {{0.05, 0.f, 0.f},    {0.085, 0.f, 0.f}, {0.15, 0.9f, 1.1f},
                              {0.24, 1.09f, 1.1f}, {0.27, 1.f, 1.1f}, {0.4, 1.f, 1.f}};
    double now = 0.0;
    for (const Sample& s : samples) {
        // runFor takes a duration, so the samples must stay in ascending order: the second step
        // runs 0.085 - 0.05 = 0.035 s.
        runFor(s.at - now);
        now = s.at;
        EXPECT_GE(panel->getScale(), s.low - 1e-4f) << "at " << s.at;
        EXPECT_LE(panel->getScale(), s.high + 1e-4f) << "at " << s.at;
    }
}

TEST_F(GateTest, AGateFileLackingANodeLogsItAndClosesItself) {
    struct Case {
        const char* missing;
        const char* writtenAs;
    };
    // Each case renames one node the gate looks for. The gate asks for "eqautionLabel" in exactly
    // that spelling, so a file that says "equationLabel" counts as lacking it.
    const Case cases[] = {
        {"captcha-popup-bkg", "captcha-popup-back"}, {"captcha-popup-panel", "captcha-popup-pane"},
        {"eqautionLabel", "equationLabel"},          {"answer-btn-0", "answer-btn-zero"},
        {"answer-btn-3", "answer-btn-three"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        // The quotes are part of the searched text, so only a whole name matches and not a longer
        // one that contains it.
        writeVariant("CaptchaPopup.csb", "broken-gate.csb", std::string("\"") + c.missing + "\"",
                     std::string("\"") + c.writtenAs + "\"");
        RecordingDelegate delegate;
        eng::LogCapture log;
        // Held here because the gate removes itself, and its parent is read afterwards.
        eng::RefPtr<CaptchaPopup> popup = CaptchaPopup::create();
        popup->setFile("broken-gate.csb");
        popup->m_delegate = &delegate;
        show(popup.get());
        // Together with the next check, this allows a single log line for the whole failure, and
        // that line must name the missing node.
        EXPECT_EQ(log.count(c.missing), 1u);
        EXPECT_EQ(log.lines().size(), 1u);
        runFor(0.05);
        EXPECT_EQ(popup->getParent(), nullptr) << "the child is not left behind a broken gate";
        // Taps the place where the gate stood, to show that a closed gate no longer reports
        // answers.
        tap(eng::Vec2(320, 568));
        EXPECT_EQ(delegate.right + delegate.wrong, 0);
    }
}

TEST_F(GateTest, AGateFileThatDoesNotLoadClosesTheGate) {
    eng::LogCapture log;
    eng::RefPtr<CaptchaPopup> popup = CaptchaPopup::create();
    popup->setFile("no-such-gate.csb");
    show(popup.get());
    EXPECT_TRUE(log.contains("no-such-gate.csb"));
    runFor(0.05);
    EXPECT_EQ(popup->getParent(), nullptr);
}

TEST_F(GateTest, SetFileRegistersTheReaderAndClearsTheDelegate) {
    // Removing the reader first makes the later check prove that setFile itself registered it,
    // whatever earlier tests left behind.
    eng::NodeReaderRegistry::unregisterReader(CaptchaPopup::kReaderName);
    RecordingDelegate delegate;
    eng::RefPtr<CaptchaPopup> popup = CaptchaPopup::create();
    popup->m_delegate = &delegate;
    popup->setFile("CaptchaPopup.csb");
    EXPECT_EQ(popup->m_delegate, nullptr);
    EXPECT_TRUE(eng::NodeReaderRegistry::isRegistered("CaptchaPopupNodeReader"));
    EXPECT_EQ(eng::NodeReaderRegistry::readerFor("CaptchaPopupNodeReader"),
              CaptchaPopupReader::getInstance());
}

TEST(GateReader, OneInstanceUntilPurged) {
    CaptchaPopupReader* reader = CaptchaPopupReader::getInstance();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(CaptchaPopupReader::getInstance(), reader);
    CaptchaPopupReader::purge();
    CaptchaPopupReader::purge();  // a second purge finds nothing to delete
    // Checked only for not being null: a new instance may be allocated at the old address, so
    // comparing the pointers would prove nothing.
    EXPECT_NE(CaptchaPopupReader::getInstance(), nullptr);
}

TEST(GateHelpers, IsElementExist) {
    struct Case {
        std::vector<int> values;
        int value;
        bool found;
    };
    // Covers an empty list, a single element, an absent value, a match in the last place and the
    // value 0.
    const Case cases[] = {
        {{}, 1, false}, {{3}, 3, true}, {{1, 2, 3}, 4, false}, {{5, 7, 9}, 9, true}, {{0}, 0, true}};
    for (const Case& c : cases) EXPECT_EQ(isElementExist(c.values, c.value), c.found) << c.value;
}

}  // namespace
