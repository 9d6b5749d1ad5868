// Text labels: Cyrillic glyphs through FreeType, colour, wrapping and alignment on real pixels, and bad
// fonts or bytes.
#include "RenderTestSupport.h"

#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Font.h"
#include "engine/render/Label.h"

using namespace eng;
using tovo::test::GLTest;

namespace {

// Draws labels through the headless view and judges them by the pixels read back, then checks the
// UTF-8 decoder with a table. litPixels reduces part of a frame to a Lit: how many pixels are not
// black, their horizontal span and whether they are pure red. The label tests build a scene, draw
// it with drawFrame and compare the Lit with the place where the text should be. Where log lines
// matter, a LogCapture is constructed before the label, so that it sees the messages of creation.
struct Lit {
    int count = 0;
    // Both start beyond any real column, so the first lit pixel replaces them. With nothing lit
    // they stay at 1 << 30 and -1, which passes a lower bound on minX and an upper bound on maxX;
    // such bounds mean something only together with a check of count.
    int minX = 1 << 30, maxX = -1;
    bool onlyRed = true;
};

// Non-black pixels of a frame inside [x0, x1) x [y0, y1) (design points, origin bottom left).
Lit litPixels(const Image& frame, int x0, int y0, int x1, int y1) {
    Lit lit;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Image rows run from the top, design points from the bottom: in a frame 1136 rows
            // high, y = 500 reads row 635. The region must lie inside the frame, as nothing here
            // clips it.
            const uint8_t* p = frame.pixel(x, frame.height - 1 - y);
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
            ++lit.count;
            lit.minX = std::min(lit.minX, x);
            lit.maxX = std::max(lit.maxX, x);
            // Red blended over black only gets darker, so even the soft edges of glyphs keep green
            // and blue at 0.
            if (p[1] != 0 || p[2] != 0) lit.onlyRed = false;
        }
    }
    return lit;
}

}  // namespace

class LabelTest : public GLTest {};

TEST_F(LabelTest, CyrillicTextDrawsGlyphsInItsColour) {
    FontFace* face = FontCache::getInstance()->face(kDefaultFontFile);
    ASSERT_NE(face, nullptr);
    // Index 0 is the font's missing glyph, so every character, the space and comma included, must
    // map to something else.
    for (char32_t c : std::u32string_view(U"Привет, мир ЖЁ"))
        EXPECT_NE(face->glyph(c, 32).index, 0u) << static_cast<uint32_t>(c);

    Scene* root = Scene::create();
    Label* label = Label::createWithTTF("Привет, мир", kDefaultFontFile, 32.f);
    label->setTextColor(Color4B{255, 0, 0, 255});
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(20.f, 500.f);
    root->addChild(label);
    const Size size = label->getContentSize();
    EXPECT_GT(size.width, 120.f);
    EXPECT_LT(size.width, 260.f);
    EXPECT_NEAR(size.height, 37.f, 3.f);
    EXPECT_EQ(label->getStringNumLines(), 1);

    const Image frame = drawFrame(root);
    const Lit lit = litPixels(frame, 0, 480, 640, 560);
    EXPECT_GT(lit.count, 300);
    EXPECT_TRUE(lit.onlyRed);
    EXPECT_GE(lit.minX, 20);
    EXPECT_LE(lit.maxX, 20 + static_cast<int>(size.width));

    // Spaces leave no ink, so a count of 0 also shows that the glyphs of the previous string are
    // gone.
    label->setString("   ");
    EXPECT_EQ(litPixels(drawFrame(root), 0, 480, 640, 560).count, 0);
}

TEST_F(LabelTest, DimensionsWrapAndAlign) {
    Label* wrapped =
        Label::createWithTTF("раз два три четыре пять", kDefaultFontFile, 24.f, Size(120.f, 0.f));
    // The width stays at the 120 asked for, while the height of 0 lets the label grow with its
    // lines: three or more must exceed 2.5 * 24 = 60.
    EXPECT_GE(wrapped->getStringNumLines(), 3);
    EXPECT_EQ(wrapped->getContentSize().width, 120.f);
    EXPECT_GT(wrapped->getContentSize().height, 2.5f * 24.f);

    const struct {
        TextHAlignment align;
        int minX, maxX;  // where the lit pixels must lie (the label spans 100..400)
    } cases[] = {
        {TextHAlignment::LEFT, 100, 200},
        {TextHAlignment::CENTER, 200, 300},
        {TextHAlignment::RIGHT, 300, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        Scene* root = Scene::create();
        // The box is 300 wide and the word takes less than a third of it, so each alignment puts
        // the pixels in a different third.
        Label* label = Label::createWithTTF("ёж", kDefaultFontFile, 30.f, Size(300.f, 60.f), c.align,
                                            TextVAlignment::CENTER);
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(100.f, 300.f);
        root->addChild(label);
        const Lit lit = litPixels(drawFrame(root), 0, 280, 640, 380);
        EXPECT_GT(lit.count, 50);
        EXPECT_GE(lit.minX, c.minX);
        EXPECT_LE(lit.maxX, c.maxX);
    }
}

TEST_F(LabelTest, BadFontsAndBytesAreReportedOnceAndDrawNothingOrAReplacement) {
    const std::string notAFont = m_dir.write("not-a-font.ttf", "plain text, no glyphs");
    for (const std::string& font : {m_dir.file("missing.ttf"), notAFont}) {
        SCOPED_TRACE(font);
        LogCapture log;
        Scene* root = Scene::create();
        Label* first = Label::createWithTTF("текст", font, 24.f);
        // Asks for the same bad file again, so the count of one below covers both labels.
        Label* second = Label::createWithTTF("ещё", font, 24.f);
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(first->hasFont());
        EXPECT_EQ(second->getContentSize(), Size::ZERO);
        EXPECT_EQ(log.count(font.substr(font.find_last_of('/') + 1)), 1u);  // once per file
        first->setPosition(320.f, 568.f);
        root->addChild(first);
        EXPECT_EQ(litPixels(drawFrame(root), 200, 500, 440, 640).count, 0);
    }

    LogCapture log;
    Scene* root = Scene::create();
    // FF can never start a sequence and C3 needs a continuation byte, which z is not. The two bad
    // places still give a single log line for the string.
    Label* label = Label::createWithTTF(std::string("a\xFF\xC3z"), kDefaultFontFile, 24.f);
    EXPECT_EQ(log.count("UTF-8"), 1u);
    label->setPosition(320.f, 568.f);
    root->addChild(label);
    EXPECT_GT(litPixels(drawFrame(root), 200, 500, 440, 640).count, 20);
}

// In these rows a bad sequence gives one U+FFFD for each of its bytes: the cut-short E2 82 gives
// two. Decoding resumes at the next good byte, so x 80 y keeps its y.
TEST(Utf8, DecodesAndReplacesInvalidSequences) {
    const struct {
        std::string bytes;
        std::u32string text;
        bool invalid;
    } cases[] = {
        {"abc", U"abc", false},
        {"Ёж", U"Ёж", false},
        {"\xF0\x9F\x99\x82", U"\U0001F642", false},
        {"\xC0\xAF", U"\uFFFD\uFFFD", true},            // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", true},  // surrogate
        {"\xE2\x82", U"\uFFFD\uFFFD", true},            // cut short
        {"x\x80y", U"x\uFFFDy", true},
    };
    for (const auto& c : cases) {
        bool invalid = false;
        EXPECT_EQ(decodeUtf8(c.bytes, &invalid), c.text);
        EXPECT_EQ(invalid, c.invalid);
    }
}
