// Sprite-frame sheets: frames by name from a ".plist" sheet, including rotated and trimmed regions,
// drawn and checked on screen; broken sheets refused.
#include "RenderTestSupport.h"

#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

using namespace eng;
using namespace tovo::test;

namespace {

// A 20x10 "flag" (top left red, top right green, bottom left blue, bottom right white; px from the
// left, py from the top).
Color4B flagAt(int px, int py) {
    // The split lies at px 10 and py 5: (12, 3) is right of the middle and above it, so it is
    // green. Nothing checks the range, so callers must keep to 0..19 and 0..9.
    return py < 5 ? (px < 10 ? kRed : kGreen) : (px < 10 ? kBlue : kWhite);
}

// 64x32 sheet: the flag as it is at (0, 0), turned 90 degrees clockwise at (30, 0) (10 wide, 20
// high), and an 8x8 green square at (0, 12).
Image sheetImage() {
    // Pixels that the loops below leave alone stay kClear, such as rows 10 and 11 between the flag
    // and the square.
    Image sheet = tovo::test::solidImage(64, 32, kClear);
    for (int py = 0; py < 10; ++py) {
        for (int px = 0; px < 20; ++px) {
            setPixel(sheet, px, py, flagAt(px, py));
            // The red corner (0, 0) lands at (39, 0) and the white corner (19, 9) at (30, 19), so
            // the turned copy fills columns 30..39 and rows 0..19.
            setPixel(sheet, 30 + (9 - py), px, flagAt(px, py));  // clockwise: column 9 - py, row px
        }
    }
    // Rows 12..19 and columns 0..7, which must match the rectangle of "trimmed.png" in the sheet
    // text below.
    for (int y = 12; y < 20; ++y) {
        for (int x = 0; x < 8; ++x) setPixel(sheet, x, y, kGreen);
    }
    return sheet;
}

// The rotated frame is listed with its upright size, {20,10}, although it takes up 10x20 pixels in
// the picture. "too-big.png" is wider than the 64-pixel sheet and "no-rect.png" has no rectangle;
// both sit among good frames to show that a bad entry costs only itself and not the sheet.
const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>flag.png</key>
        <dict><key>frame</key><string>{{0,0},{20,10}}</string><key>rotated</key><false/></dict>
        <key>flag-rot.png</key>
        <dict><key>frame</key><string>{{30,0},{20,10}}</string><key>rotated</key><true/></dict>
        <key>trimmed.png</key>
        <dict>
            <key>frame</key><string>{{0,12},{8,8}}</string>
            <key>offset</key><string>{2,-1}</string>
            <key>sourceSize</key><string>{16,16}</string>
        </dict>
        <key>too-big.png</key>
        <dict><key>frame</key><string>{{0,0},{999,10}}</string></dict>
        <key>no-rect.png</key>
        <dict><key>rotated</key><true/></dict>
    </dict>
    <key>metadata</key>
    <dict><key>textureFileName</key><string>sheet.png</string></dict>
</dict>
</plist>)";

}  // namespace

// Gives each test a newly written sheet and an empty frame cache. The cache is a singleton that
// outlives a test, so it is emptied on both sides of the test body.
class SpriteSheetTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Some tests expect an exact cache size, which holds only if frames of earlier tests are
        // gone.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        writePicture("sheet.png", sheetImage());
        m_plist = m_dir.write("sheet.plist", kSheet);
    }
    void TearDown() override {
        // Frames go before the base class tears down what it set up.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        GLTest::TearDown();
    }
    // A sheet NAME.plist of one 4x4 frame called `frame` over a red NAME.png; answers the plist's path.
    std::string writeOneFrameSheet(const std::string& name, const std::string& frame) {
        writePicture(name + ".png", tovo::test::solidImage(4, 4, kRed));
        // The text has no metadata, so the texture can be found only through the sheet's own name:
        // "other.plist" has to lead to "other.png".
        return m_dir.write(name + ".plist", "<plist><dict><key>frames</key><dict><key>" + frame +
                                                "</key><dict><key>frame</key><string>{{0,0},{4,4}}</string>"
                                                "</dict></dict></dict></plist>");
    }
    // Path of the main sheet, written by SetUp but not loaded: each test adds it to the cache
    // itself when it needs it.
    std::string m_plist;
};

TEST_F(SpriteSheetTest, RotatedAndPlainFramesShowTheSamePicture) {
    // Capturing has to start before the load, since the lines counted below are written during it.
    LogCapture log;
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(m_plist));
    EXPECT_EQ(log.lines().size(), 1u);  // the two bad frames, reported once for the sheet
    EXPECT_EQ(log.count("sheet.plist: 2 frames"), 1u);
    EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(m_plist));
    EXPECT_EQ(SpriteFrameCache::getInstance()->findSpriteFrame("too-big.png"), nullptr);

    // Both frames must pass the same checks, which holds only if drawing undoes the quarter turn
    // of the second one.
    for (const char* name : {"flag.png", "flag-rot.png"}) {
        SCOPED_TRACE(name);
        Scene* root = Scene::create();
        Sprite* sprite = Sprite::createWithSpriteFrameName(name);
        ASSERT_NE(sprite->getSpriteFrame(), nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(20.f, 10.f));
        EXPECT_EQ(sprite->isTextureRectRotated(), std::string(name) == "flag-rot.png");
        // With the anchor at zero, the position is the bottom-left corner, so the scaled flag
        // covers x 100..180 and y 100..140.
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(100.f, 100.f);
        sprite->setScale(4.f);  // 80x40 on screen
        root->addChild(sprite);
        const Image frame = drawFrame(root);
        // Here y counts upwards. The point (110, 130) is 10 / 4 = 2.5 picture pixels from the left
        // and 10 / 4 = 2.5 below the top edge at 140, so it is red. The last point, x 190, lies
        // past the right edge at 180 and shows the background.
        EXPECT_EQ(at(frame, 110, 130), kRed);
        EXPECT_EQ(at(frame, 170, 130), kGreen);
        EXPECT_EQ(at(frame, 110, 110), kBlue);
        EXPECT_EQ(at(frame, 170, 110), kWhite);
        EXPECT_EQ(at(frame, 190, 110), kBlack);

        // Flipping mirrors within the same 80x40 area: (170, 110) is 17.5 picture pixels from the
        // left and now shows what was at 2.5, which is blue.
        sprite->setFlippedX(true);
        const Image flipped = drawFrame(root);
        EXPECT_EQ(at(flipped, 110, 130), kGreen);
        EXPECT_EQ(at(flipped, 170, 110), kBlue);
    }
}

TEST_F(SpriteSheetTest, TrimmedFramesKeepTheirPlaceInTheUntrimmedPicture) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(m_plist));
    Scene* root = Scene::create();
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    // The size is that of the untrimmed picture (sourceSize), not of the 8x8 region, so layout
    // does not depend on how much was trimmed.
    EXPECT_EQ(sprite->getContentSize(), Size(16.f, 16.f));
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(200.f, 200.f);
    sprite->setScale(4.f);
    root->addChild(sprite);
    // The 8x8 square sits at (4 + 2, 4 - 1) inside the 16x16 picture: 224..256 x 212..244 on screen.
    const Image frame = drawFrame(root);
    // Two points just inside opposite corners of the square, then three points two or three pixels
    // outside its left, bottom and right edges. A wrong sign in the offset would shift the square
    // by 8 or 16 screen pixels and fail them.
    EXPECT_EQ(at(frame, 226, 214), kGreen);
    EXPECT_EQ(at(frame, 252, 240), kGreen);
    EXPECT_EQ(at(frame, 221, 214), kBlack);
    EXPECT_EQ(at(frame, 226, 209), kBlack);
    EXPECT_EQ(at(frame, 258, 242), kBlack);
}

TEST_F(SpriteSheetTest, BrokenSheetsAreRefusedWithALineNamingThem) {
    const struct {
        const char* file;
        std::string contents;  // empty: do not write the file
    } cases[] = {
        {"missing.plist", ""},
        {"not-xml.plist", "{ frames = 1 }"},
        {"no-frames.plist", "<plist><dict><key>other</key><string>x</string></dict></plist>"},
        {"no-texture.plist",
         "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>textureFileName</key>"
         "<string>absent.png</string></dict></dict></plist>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // For the missing file only a path is made and nothing is written, so the load fails on
        // reading and not on parsing.
        const std::string path = c.contents.empty() ? m_dir.file(c.file) : m_dir.write(c.file, c.contents);
        LogCapture log;
        EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path));
        EXPECT_GE(log.count(c.file), 1u);
        // A refused sheet must leave nothing behind; the cache started empty, so one leftover
        // frame would also fail the cases after it.
        EXPECT_EQ(SpriteFrameCache::getInstance()->size(), 0u);
    }

    // An unknown frame name still gives a sprite, only without a texture, so a caller gets an
    // object to work with and one log line.
    LogCapture log;
    Sprite* sprite = Sprite::createWithSpriteFrameName("nobody.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_EQ(log.count("nobody.png"), 1u);
}

TEST_F(SpriteSheetTest, TextureNameDefaultsToTheSheetNameAndFramesCanBeRemoved) {
    const std::string plist = writeOneFrameSheet("other", "a");
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist));
    // Both sheets are loaded so that the removal below can be seen to take one and spare the
    // other.
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(m_plist));
    EXPECT_NE(SpriteFrameCache::getInstance()->findSpriteFrame("a"), nullptr);
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
    EXPECT_EQ(SpriteFrameCache::getInstance()->findSpriteFrame("a"), nullptr);
    EXPECT_NE(SpriteFrameCache::getInstance()->findSpriteFrame("flag.png"), nullptr);
}

TEST_F(SpriteSheetTest, RemovingASheetKeepsTheNamesALaterSheetTookOver) {
    // "later.plist" reuses the name "flag.png": its frame replaces the first sheet's.
    const std::string later = writeOneFrameSheet("later", "flag.png");
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(m_plist));
    ASSERT_TRUE(cache->addSpriteFramesWithFile(later));
    SpriteFrame* replacement = cache->findSpriteFrame("flag.png");
    ASSERT_NE(replacement, nullptr);
    // The size tells whose frame it is: 4x4 comes from the later sheet, 20x10 would be the first
    // one's.
    EXPECT_EQ(replacement->getRect().size, Size(4.f, 4.f));

    // Removal goes by which sheet holds a name now, not by the names the file lists: "flag.png"
    // stays with the later sheet, while "flag-rot.png" goes.
    cache->removeSpriteFramesFromFile(m_plist);
    EXPECT_EQ(cache->findSpriteFrame("flag.png"), replacement);
    EXPECT_EQ(cache->findSpriteFrame("flag-rot.png"), nullptr);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(m_plist));
    cache->removeSpriteFramesFromFile(later);
    EXPECT_EQ(cache->findSpriteFrame("flag.png"), nullptr);
    // Zero also covers "trimmed.png", which has no check of its own.
    EXPECT_EQ(cache->size(), 0u);
}
