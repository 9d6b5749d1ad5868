// Scroll views: dragging within range, direction, drags that start on buttons, clipped hits, gliding
// on after release, and the scroll bar.
#include "UiTestSupport.h"

#include "engine/core/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"

namespace {

using namespace eng;
using eng::ui::Button;
using eng::ui::ScrollView;

class ScrollViewTest : public tovo::test::UiTest {
protected:
    // A 400x300 view at (100, 100) over content 400x1000, starting at the content's top.
    ScrollView* makeView(ScrollView::Direction direction = ScrollView::Direction::VERTICAL) {
        ScrollView* view = ScrollView::create();
        view->setPosition(100, 100);
        view->setContentSize(Size(400, 300));
        view->setInnerContainerSize(Size(400, 1000));
        view->setDirection(direction);
        view->setInertiaScrollEnabled(false);
        show(view);
        return view;
    }
    // A 100x50 button inside the content at `position` (content coordinates, centre).
    Button* addButton(ScrollView* view, const Vec2& position, int* clicks) {
        Button* button = Button::create();
        button->setContentSize(Size(100, 50));
        button->setPosition(position);
        button->addClickEventListener([clicks](Ref*) { ++*clicks; });
        view->addChild(button);
        return button;
    }
};

TEST_F(ScrollViewTest, DraggingMovesTheContentWithinRange) {
    ScrollView* view = makeView();
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -700)) << "starts at the top";
    EXPECT_EQ(view->getInnerContainerSize(), Size(400, 1000));

    // Upwards by 200: the content follows once the finger passed the 8-point threshold.
    drag(Vec2(300, 150), Vec2(300, 350), 20);
    EXPECT_FALSE(view->isDragging());
    const float moved = view->getInnerContainerPosition().y + 700;
    EXPECT_GT(moved, 180.f);
    EXPECT_LE(moved, 200.f);
    EXPECT_EQ(view->getInnerContainerPosition().x, 0.f) << "vertical views never move sideways";

    // Far past the bottom end: held at 0.
    drag(Vec2(300, 110), Vec2(300, 390), 4);
    drag(Vec2(300, 110), Vec2(300, 390), 4);
    drag(Vec2(300, 110), Vec2(300, 390), 4);
    EXPECT_EQ(view->getInnerContainerPosition().y, 0.f);
    view->jumpToTop();
    EXPECT_EQ(view->getInnerContainerPosition().y, -700.f);
    drag(Vec2(300, 390), Vec2(300, 110), 4);
    EXPECT_EQ(view->getInnerContainerPosition().y, -700.f) << "held at the top";

    // A smaller inner size is raised to the view; the content's top edge stays in place.
    view->setInnerContainerSize(Size(10, 10));
    EXPECT_EQ(view->getInnerContainerSize(), Size(400, 300));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, FollowsOnlyItsDirection) {
    ScrollView* view = makeView(ScrollView::Direction::HORIZONTAL);
    view->setInnerContainerSize(Size(1000, 300));
    drag(Vec2(450, 250), Vec2(250, 150), 20);
    EXPECT_LT(view->getInnerContainerPosition().x, -150.f);
    EXPECT_EQ(view->getInnerContainerPosition().y, 0.f);

    view->setDirection(ScrollView::Direction::NONE);
    const Vec2 before = view->getInnerContainerPosition();
    drag(Vec2(450, 250), Vec2(150, 150), 20);
    EXPECT_EQ(view->getInnerContainerPosition(), before);
}

TEST_F(ScrollViewTest, ButtonsInsideClickOnTapsAndScrollOnDrags) {
    ScrollView* view = makeView();
    int clicks = 0;
    // Content y 900 is at screen y 100 + 900 - 700 = 300.
    Button* button = addButton(view, Vec2(200, 900), &clicks);
    EXPECT_EQ(button->getParent(), view->getInnerContainer());

    tap(Vec2(300, 300));
    EXPECT_EQ(clicks, 1);

    // A drag that starts on the button scrolls the content and does not click, even ending on it.
    touchBegan(Vec2(300, 300));
    touchMoved(Vec2(300, 340));
    EXPECT_TRUE(view->isDragging());
    EXPECT_FALSE(button->isHighlighted());
    touchMoved(Vec2(300, 330));
    touchEnded(Vec2(300, 330));  // where the button is now
    EXPECT_EQ(view->getInnerContainerPosition().y, -670.f);
    EXPECT_EQ(clicks, 1);

    // Scrolled out of the view, the button takes no touch even where it would lie.
    view->jumpToBottom();  // the button is now at screen y 1000
    tap(Vec2(300, 1000));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollViewTest, GlidesOnAfterAQuickReleaseAndStops) {
    ScrollView* view = makeView();
    view->setInertiaScrollEnabled(true);
    // 100 points in 5 frames of 1/60 s: a quick flick upwards.
    drag(Vec2(300, 150), Vec2(300, 250), 5);
    const float released = view->getInnerContainerPosition().y;
    EXPECT_TRUE(view->isGliding());
    Director::getInstance()->runFor(0.2);
    const float glided = view->getInnerContainerPosition().y;
    EXPECT_GT(glided, released);
    Director::getInstance()->runFor(5.0);
    EXPECT_FALSE(view->isGliding());
    EXPECT_LE(view->getInnerContainerPosition().y, 0.f);

    // A finger that rests before letting go does not glide.
    view->jumpToTop();
    touchBegan(Vec2(300, 150));
    for (int i = 1; i <= 5; ++i) {
        Director::getInstance()->runFrames(1);
        touchMoved(Vec2(300, 150.f + 20.f * i));
    }
    Director::getInstance()->runFor(0.5);
    touchEnded(Vec2(300, 250));
    EXPECT_FALSE(view->isGliding());
}

TEST_F(ScrollViewTest, ClipsItsContentAndDrawsTheScrollBarWhenEnabled) {
    ScrollView* view = makeView();
    view->setBackgroundColor(Color4B{0, 0, 255, 255});
    // Red content filling the whole inner container, much taller than the view.
    ui::Layout* content = ui::Layout::create();
    content->setContentSize(Size(400, 1000));
    content->setBackgroundColor(Color4B{255, 0, 0, 255});
    view->addChild(content);

    auto frame = drawFrame();
    EXPECT_EQ(at(frame, 300, 250), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(at(frame, 300, 450), (Color4B{0, 0, 0, 255})) << "content above the view is clipped";
    EXPECT_EQ(at(frame, 300, 50), (Color4B{0, 0, 0, 255})) << "content below the view is clipped";
    // The bar: 4 points wide, 2 from the right edge (x 494-498), at the top of the track.
    const Color4B bar = at(frame, 496, 390);
    EXPECT_NE(bar, (Color4B{255, 0, 0, 255}));

    view->setScrollBarEnabled(false);
    EXPECT_EQ(at(drawFrame(), 496, 390), (Color4B{255, 0, 0, 255}));
}

}  // namespace
