// Panels and texts: backgrounds, clipping, the text widget's size and drawing.
#include "UiTestSupport.h"

#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

namespace {

using namespace eng;
using eng::ui::ImageSource;
using eng::ui::Layout;
using eng::ui::Text;

// Checks panels and texts by drawing the scene and reading pixels back, and texts also by their
// measured size. The text's box is read again after its string changes, because a new string
// changes its size. Pixels where nothing was drawn are black.
class PanelTextTest : public tovo::test::UiTest {};

const Color4B kBlack{0, 0, 0, 255};

TEST_F(PanelTextTest, PanelDrawsItsBackgroundAndClipsWhenAsked) {
    Layout* panel = Layout::create();
    panel->setPosition(100, 100);
    panel->setContentSize(Size(200, 200));
    panel->setBackgroundColor(Color4B{0, 0, 255, 255});
    show(panel);
    Layout* child = Layout::create();  // sticks out of the panel on the right
    // The child covers x 250-450 and y 150-200 on screen, and the panel ends at x 300: (280, 170)
    // lies in both, (400, 170) in the child alone.
    child->setPosition(150, 50);
    child->setContentSize(Size(200, 50));
    child->setBackgroundImage(ImageSource::file(writePicture("green.png", 4, 4, Color4B{0, 255, 0, 255})));
    panel->addChild(child);

    auto frame = drawFrame();
    EXPECT_EQ(at(frame, 150, 150), (Color4B{0, 0, 255, 255}));
    EXPECT_EQ(at(frame, 280, 170), (Color4B{0, 255, 0, 255}));
    EXPECT_EQ(at(frame, 400, 170), (Color4B{0, 255, 0, 255})) << "no clipping by default";

    panel->setClippingEnabled(true);
    frame = drawFrame();
    EXPECT_EQ(at(frame, 280, 170), (Color4B{0, 255, 0, 255}));
    EXPECT_EQ(at(frame, 400, 170), kBlack);

    // A half-transparent fill over black.
    panel->setClippingEnabled(false);
    // Blue 255 at alpha 128 over black gives 128. The point (150, 150) is left of the child, so
    // only the panel's fill counts there.
    panel->setBackgroundColor(Color4B{0, 0, 255, 128});
    EXPECT_EQ(at(drawFrame(), 150, 150), (Color4B{0, 0, 128, 255}));
}

TEST_F(PanelTextTest, TextIsAsLargeAsItsStringAndKeepsItsAnchor) {
    Text* text = Text::create("7", "", 40);
    text->setPosition(320, 568);
    show(text);
    EXPECT_EQ(text->getString(), "7");
    EXPECT_FLOAT_EQ(text->getFontSize(), 40.f);
    const Size one = text->getContentSize();
    EXPECT_GT(one.width, 0.f);
    EXPECT_GT(one.height, 0.f);
    text->setString("12");
    EXPECT_GT(text->getContentSize().width, one.width);
    EXPECT_EQ(text->getPosition(), Vec2(320, 568));
    EXPECT_EQ(text->getBoundingBox().getMidX(), 320.f) << "centred anchor: the text stays centred";

    text->setTextColor(Color4B{255, 255, 0, 255});
    text->setString("888");
    const Rect box = text->getBoundingBox();
    const auto frame = drawFrame();
    int lit = 0;
    // Walks the row at half height in steps of one point. The loose colour limits let partly
    // covered edge pixels count, and the low bound of 5 leaves room for the shape of the glyphs.
    for (float x = box.getMinX(); x < box.getMaxX(); x += 1.f) {
        const Color4B c = at(frame, x, box.getMidY());
        if (c.r > 128 && c.g > 128 && c.b < 64) ++lit;
    }
    EXPECT_GT(lit, 5) << "yellow glyph pixels across the middle of \"888\"";
    EXPECT_EQ(at(frame, box.getMaxX() + 10, box.getMidY()), kBlack);
}

}  // namespace
