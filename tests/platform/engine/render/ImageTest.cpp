// Picture decoding and encoding: PNG and JPEG in, PNG out, broken input refused with one log line.
#include "RenderTestSupport.h"

#include "engine/base/Log.h"
#include "engine/render/Image.h"

#include <gtest/gtest.h>

using namespace eng;
using tovo::test::decodeWithStb;
using tovo::test::encodeJpeg;
using tovo::test::solidImage;
using tovo::test::splitImage;

TEST(Image, PngRoundTripKeepsEveryPixelAndStbAgrees) {
    // The right half is translucent, so the round trip also has to report alpha and keep the
    // colour of such pixels exactly as given.
    Image image = splitImage(6, 3, Color4B{255, 0, 0, 255}, Color4B{0, 0, 255, 64});
    // Both halves look the same in all rows, so a picture decoded upside down would pass unnoticed
    // without this pixel.
    image.pixel(0, 2)[1] = 200;  // one odd pixel in the bottom row
    const std::string png = encodePNG(image);
    ASSERT_FALSE(png.empty());

    const Image ours = decodeImage(png, "round-trip.png").valueOr({});
    EXPECT_EQ(ours.width, 6);
    EXPECT_EQ(ours.height, 3);
    EXPECT_EQ(ours.pixels, image.pixels);
    EXPECT_TRUE(ours.hasAlpha);
    // A second, independent decoder catches a mistake that our encoder and decoder might share and
    // so cancel out.
    EXPECT_EQ(decodeWithStb(png).pixels, image.pixels);
}

TEST(Image, JpegDecodesToOpaqueRgba) {
    const std::string jpeg =
        encodeJpeg(splitImage(16, 8, Color4B{250, 10, 10, 255}, Color4B{10, 10, 250, 255}), 95);
    const Image image = decodeImage(jpeg, "photo.jpg").valueOr({});
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 8);
    EXPECT_FALSE(image.hasAlpha);
    // Both samples lie well away from the seam at x = 8, where JPEG blends the two colours. The
    // format is lossy, so the channels are compared with wide limits; alpha is exactly 255.
    const uint8_t* left = image.pixel(2, 4);
    const uint8_t* right = image.pixel(13, 4);
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[2], 60);
    EXPECT_GT(right[2], 200);
    EXPECT_LT(right[0], 60);
    EXPECT_EQ(left[3], 255);
}

TEST(Image, BrokenBytesGiveAnEmptyPictureAndOneLineNamingIt) {
    const std::string png = encodePNG(solidImage(8, 8, Color4B{1, 2, 3, 255}));
    const std::string jpeg = encodeJpeg(solidImage(8, 8, Color4B{1, 2, 3, 255}), 90);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.png", ""},
        {"text.png", "not a picture at all"},
        {"truncated.png", png.substr(0, png.size() / 2)},
        {"header-only.png", png.substr(0, 8)},
        {"truncated.jpg", jpeg.substr(0, 40)},
        {"garbage.jpg", std::string("\xFF\xD8\xFF", 3) + std::string(64, '\x42')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created inside the loop, so the count starts from zero for each case and one line per
        // picture can be demanded.
        LogCapture log;
        const Result<Image> image = decodeImage(c.bytes, c.name);
        EXPECT_FALSE(image);
        // The caller's name for the picture must appear in the returned error as well as in the
        // log, as the bytes themselves tell nobody which file was bad.
        EXPECT_NE(image.error().find(c.name), std::string::npos) << image.error();
        EXPECT_EQ(log.count(c.name), 1u);
    }
}

TEST(Image, PremultiplyAndFlip) {
    Image image = solidImage(1, 2, Color4B{200, 100, 50, 128});
    // The second row is made opaque, so premultiplying must leave its colour alone while the first
    // row changes.
    image.pixel(0, 1)[3] = 255;
    image.premultiplyAlpha();
    image.premultiplyAlpha();  // a second call changes nothing
    // 200 * 128 / 255 is 100, and likewise 100 becomes 50 and 50 becomes 25. A repeated
    // multiplication would have left about 50 in the red channel.
    EXPECT_EQ(image.pixel(0, 0)[0], 100);
    EXPECT_EQ(image.pixel(0, 0)[1], 50);
    EXPECT_EQ(image.pixel(0, 0)[2], 25);
    EXPECT_EQ(image.pixel(0, 1)[0], 200);
    image.flipVertically();
    // The two rows have changed places: the opaque one with red 200 is now on top and the one with
    // alpha 128 below.
    EXPECT_EQ(image.pixel(0, 0)[0], 200);
    EXPECT_EQ(image.pixel(0, 1)[3], 128);
}

TEST(Image, WritingToAnUnwritablePathFailsWithALogLine) {
    LogCapture log;
    // The directory does not exist, so the file cannot be opened. The function answers false and
    // names the path in one log line.
    EXPECT_FALSE(writePNGFile(solidImage(2, 2, Color4B{}), "/nonexistent-dir/x.png"));
    EXPECT_EQ(log.count("/nonexistent-dir/x.png"), 1u);
}
