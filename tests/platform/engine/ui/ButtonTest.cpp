// Buttons: which touches click, swallowing and front-most order, handlers that remove or disable the
// button, and the pictures drawn per state.
#include "UiTestSupport.h"

#include "engine/core/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"

#include <vector>

namespace {

using namespace eng;
using eng::ui::Button;
using eng::ui::ImageSource;
using eng::ui::Layout;
using eng::ui::Widget;

// Feeds touches to buttons in a running scene and checks the click counts, phases, highlight and
// pixels that follow. makeButton gives a button whose clicks raise a counter owned by the test;
// the test shows it, sends touches or taps, and compares. Touches take effect at once, without a
// frame in between, so counts can be read straight after them. Where buttons overlap, the front
// one takes the touch, so a leftover button would disturb the next check.
class ButtonTest : public tovo::test::UiTest {
protected:
    // A 200x100 button centred at (320, 568): x 220-420, y 518-618.
    Button* makeButton(int* clicks) {
        // The listener keeps the bare pointer, so the counter must live as long as the button can
        // still be clicked.
        Button* button = Button::create();
        button->setContentSize(Size(200, 100));
        button->setPosition(320, 568);
        button->addClickEventListener([clicks](Ref*) { ++*clicks; });
        return button;
    }
};

TEST_F(ButtonTest, ClicksOnlyWhenATouchThatBeganOnItEndsOnIt) {
    enum Kind { Began, Moved, Ended, Cancelled };
    struct Step {
        Kind kind;
        Vec2 at;
    };
    struct Case {
        const char* name;
        bool enabled;
        std::vector<Step> steps;
        int clicks;
    };
    // The corner is 320 + 100, 568 + 50, exactly the button's upper right point; outside lies 80
    // past the right edge.
    const Vec2 inside(320, 568), outside(500, 568), corner(420, 618);
    const Case cases[] = {
        {"began and ended inside", true, {{Began, inside}, {Ended, inside}}, 1},
        {"began inside, ended outside", true, {{Began, inside}, {Moved, outside}, {Ended, outside}}, 0},
        {"began outside, ended inside", true, {{Began, outside}, {Moved, inside}, {Ended, inside}}, 0},
        {"left and came back",
         true,
         {{Began, inside}, {Moved, outside}, {Moved, inside}, {Ended, inside}},
         1},
        {"cancelled", true, {{Began, inside}, {Cancelled, inside}}, 0},
        {"the border counts as inside", true, {{Began, corner}, {Ended, corner}}, 1},
        {"disabled", false, {{Began, inside}, {Ended, inside}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int clicks = 0;
        Button* button = makeButton(&clicks);
        button->setEnabled(c.enabled);
        show(button);
        // The step lists end in Ended or Cancelled, so no touch stays open when the next case
        // begins with the same id.
        for (const Step& step : c.steps) {
            switch (step.kind) {
                case Began:
                    touchBegan(step.at);
                    break;
                case Moved:
                    touchMoved(step.at);
                    break;
                case Ended:
                    touchEnded(step.at);
                    break;
                case Cancelled:
                    touchCancelled(step.at);
                    break;
            }
        }
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_FALSE(button->isHighlighted());
        // Left in the scene, this button would sit at the same place as the next case's one.
        button->removeFromParent();
    }
}

TEST_F(ButtonTest, TouchEventsReportEveryPhaseBeforeTheClick) {
    int clicks = 0;
    Button* button = makeButton(&clicks);
    std::vector<Widget::TouchEventType> phases;
    button->addTouchEventListener([&](Ref* sender, Widget::TouchEventType type) {
        EXPECT_EQ(sender, button);
        // ENDED is reported while the count is still 0: the click comes after the last phase.
        EXPECT_EQ(clicks, 0);
        phases.push_back(type);
    });
    show(button);
    touchBegan(Vec2(300, 560));
    EXPECT_TRUE(button->isHighlighted());
    touchMoved(Vec2(310, 570));
    touchEnded(Vec2(310, 570));
    using T = Widget::TouchEventType;
    EXPECT_EQ(phases, (std::vector<T>{T::BEGAN, T::MOVED, T::ENDED}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, TheFrontMostWidgetTakesTheTouchAndSwallowsIt) {
    int backdropClicks = 0, backClicks = 0, frontClicks = 0;
    Layout* backdrop = Layout::create();
    backdrop->setContentSize(Size(640, 1136));
    backdrop->setTouchEnabled(true);
    backdrop->addClickEventListener([&](Ref*) { ++backdropClicks; });
    show(backdrop);
    Button* back = makeButton(&backClicks);
    Button* front = makeButton(&frontClicks);
    front->setPosition(420, 568);  // overlaps `back` on x 320-420
    backdrop->addChild(back);
    // Later children lie in front. The front button spans x 320-520, so 380 hits both buttons and
    // 250 only back; the backdrop fills the screen and would count a touch that the buttons let
    // through.
    backdrop->addChild(front);

    tap(Vec2(380, 568));
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 0);
    tap(Vec2(250, 568));
    EXPECT_EQ(backClicks, 1);
    EXPECT_EQ(backdropClicks, 0);

    // Hidden widgets take nothing: the touch reaches the widget behind.
    front->setVisible(false);
    tap(Vec2(380, 568));
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 2);
    tap(Vec2(50, 50));
    EXPECT_EQ(backdropClicks, 1);
}

TEST_F(ButtonTest, HandlersMayRemoveOrDisableTheButton) {
    // A popup that closes itself from its button's click: the button goes with it mid-dispatch.
    int clicks = 0;
    Layout* popup = Layout::create();
    Button* close = makeButton(&clicks);
    // This replaces the listener from makeButton: were both kept, one tap would count 2, not 1.
    // The count comes before the removal because the popup holds the button, and the button holds
    // this lambda with its captures.
    close->addClickEventListener([popup, &clicks](Ref*) {
        ++clicks;
        popup->removeFromParent();
    });
    popup->addChild(close);
    show(popup);
    // A reference left over from creation would keep the popup alive, and the click would then not
    // show the button being destroyed mid-dispatch.
    Director::getInstance()->runFrames(1);  // the scene holds the only reference now
    tap(Vec2(320, 568));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);

    // A button that disables itself answers once: a second tap reaches a disabled button.
    int departures = 0;
    Button* home = makeButton(&departures);
    home->addClickEventListener([&departures](Ref* sender) {
        ++departures;
        static_cast<Button*>(sender)->setEnabled(false);
    });
    show(home);
    tap(Vec2(320, 568));
    tap(Vec2(320, 568));
    EXPECT_EQ(departures, 1);
    EXPECT_FALSE(home->isEnabled());
}

TEST_F(ButtonTest, DrawsThePictureOfItsState) {
    const Color4B red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    Button* button = Button::create(ImageSource::file(writePicture("normal.png", 20, 10, red)),
                                    ImageSource::file(writePicture("pressed.png", 20, 10, green)),
                                    ImageSource::file(writePicture("disabled.png", 20, 10, blue)));
    EXPECT_EQ(button->getContentSize(), Size(20, 10)) << "as large as the normal picture";
    button->setContentSize(Size(200, 100));  // the pictures stretch
    button->setPosition(320, 568);
    show(button);
    // nearCorner is 5 inside the low left corner at (220, 518), so it shows that the picture fills
    // the button. justOutside is 5 left of the edge at 220: black until the zoom widens 200 to 220
    // and moves that edge to 210.
    const Vec2 centre(320, 568), nearCorner(225, 523), justOutside(215, 568);

    auto frame = drawFrame();
    EXPECT_EQ(at(frame, centre.x, centre.y), red);
    EXPECT_EQ(at(frame, nearCorner.x, nearCorner.y), red);
    EXPECT_EQ(at(frame, justOutside.x, justOutside.y), (Color4B{0, 0, 0, 255}));

    touchBegan(centre);
    frame = drawFrame();
    EXPECT_EQ(at(frame, centre.x, centre.y), green);
    EXPECT_EQ(at(frame, justOutside.x, justOutside.y), (Color4B{0, 0, 0, 255})) << "no zoom unless asked";
    // Releasing ends the pressed state, so that the zoom setting below meets a fresh press.
    touchEnded(centre);

    button->setPressedActionEnabled(true);
    touchBegan(centre);
    frame = drawFrame();
    EXPECT_EQ(at(frame, justOutside.x, justOutside.y), green) << "zoomed by 10 % while pressed";
    touchEnded(centre);

    button->setEnabled(false);
    EXPECT_EQ(at(drawFrame(), centre.x, centre.y), blue);

    // Without a disabled picture the normal one shows dimmed; setBright(false) gives the same look.
    button->loadTextureDisabled({});
    // Dimming halves the colour: red 255 becomes 128. The button is still disabled here; below it
    // is enabled again and dimmed by setBright alone.
    EXPECT_EQ(at(drawFrame(), centre.x, centre.y), (Color4B{128, 0, 0, 255}));
    button->setEnabled(true);
    button->setBright(false);
    EXPECT_EQ(at(drawFrame(), centre.x, centre.y), (Color4B{128, 0, 0, 255}));
}

TEST_F(ButtonTest, TitleIsCentredAndKeepsItsText) {
    Button* button = Button::create();
    EXPECT_EQ(button->getTitleText(), "");
    button->setContentSize(Size(200, 100));
    button->setTitleText("7");
    button->setTitleFontSize(40);
    button->setTitleColor(Color3B{10, 20, 30});
    EXPECT_EQ(button->getTitleText(), "7");
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 40.f);
    EXPECT_EQ(button->getTitleColor(), (Color3B{10, 20, 30}));
    ASSERT_NE(button->getTitleLabel(), nullptr);
    // The label's position is in the button's own coordinates: half of 200 x 100 is (100, 50).
    // Resizing centres it again, at half of 100 x 60, which is (50, 30).
    EXPECT_EQ(button->getTitleLabel()->getPosition(), Vec2(100, 50));
    button->setContentSize(Size(100, 60));
    EXPECT_EQ(button->getTitleLabel()->getPosition(), Vec2(50, 30));
}

}  // namespace
