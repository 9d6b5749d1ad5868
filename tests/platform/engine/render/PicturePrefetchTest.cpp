// Pictures decoded ahead on background threads, over real files and real decoding: what a prefetched
// picture gives whether it is taken finished, before its decode started or while it runs, and that a
// broken, missing or never asked-for picture behaves as with no prefetch at all.
#include "RenderTestSupport.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/render/PicturePrefetch.h"
#include "engine/render/TextureCache.h"
#include "engine/services/FileUtils.h"

#include <gtest/gtest.h>

namespace {

using namespace eng;
using namespace tovo::test;

// Opaque, translucent and clear texels across the picture, so that premultiplying shows.
Image gradient(int width, int height) {
    Image image = solidImage(width, height, kClear);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto alpha = static_cast<uint8_t>(255 * x / (width - 1));
            setPixel(image, x, y, {static_cast<uint8_t>(250 - y), 200, static_cast<uint8_t>(3 * y), alpha});
        }
    }
    return image;
}

// The picture's texels multiplied by alpha, rounded to the nearest: what a texture holds.
std::vector<uint8_t> premultiplied(const Image& image) {
    std::vector<uint8_t> out = image.pixels;
    for (size_t i = 0; i < out.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c)
            out[i + c] = static_cast<uint8_t>((out[i + c] * out[i + 3] + 127) / 255);
    }
    return out;
}

class PicturePrefetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::shutdown();
        FileUtils::getInstance()->setResourceRoot(m_dir.path().string());
    }
    void TearDown() override { Engine::shutdown(); }

    TempDir m_dir;
};

TEST_F(PicturePrefetchTest, APictureIsTakenOnceFinishedAndOtherwiseLeftToTheCaller) {
    const Image picture = gradient(64, 48);
    const std::string png = encodePNG(picture);
    struct Case {
        const char* what;
        std::string bytes;
        int threads;
        const char* asked;
        bool taken;
    };
    const Case cases[] = {
        {"decoded on a thread", png, 2, "a.png", true},
        {"not started: taken back", png, 0, "a.png", false},
        {"a broken file", png.substr(0, png.size() / 2), 1, "a.png", false},
        {"not a picture", "GIF89a", 1, "a.png", false},
        {"not prefetched", png, 1, "b.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        PicturePrefetch prefetch({{"a.png", c.bytes}}, c.threads);
        prefetch.waitForAll();
        Texture2D::Pixels pixels;
        ASSERT_EQ(prefetch.take(c.asked, pixels), c.taken);
        // A decode on a thread logs nothing: the caller's own names the file.
        EXPECT_TRUE(log.lines().empty());
        // Each picture is taken once.
        EXPECT_FALSE(prefetch.take(c.asked, pixels));
        if (!c.taken) continue;
        EXPECT_EQ(pixels.image.width, 64);
        EXPECT_EQ(pixels.image.height, 48);
        EXPECT_FALSE(pixels.opaque);
        EXPECT_EQ(pixels.image.pixels, premultiplied(picture));
    }
}

TEST_F(PicturePrefetchTest, PicturesTakenWhileTheThreadsRunAreWholeOrLeftToTheCaller) {
    // Taken at once, in their order: some finished, some under way (waited for), some not started.
    const Image opaque = solidImage(300, 200, kBlue);
    const std::string jpeg = encodeJpeg(opaque, 90);
    const Image translucent = gradient(300, 200);
    const std::vector<uint8_t> expected = premultiplied(translucent);
    std::vector<PicturePrefetch::Source> sources;
    for (int i = 0; i < 12; ++i) {
        sources.push_back({std::to_string(i), i % 2 ? jpeg : encodePNG(translucent)});
    }
    PicturePrefetch prefetch(std::move(sources), 3);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        Texture2D::Pixels pixels;
        if (!prefetch.take(std::to_string(i), pixels)) continue;
        EXPECT_EQ(pixels.opaque, i % 2 == 1);
        ASSERT_EQ(pixels.image.pixels.size(), expected.size());
        if (i % 2 == 0) {
            EXPECT_EQ(pixels.image.pixels, expected);
        }
    }
}

TEST_F(PicturePrefetchTest, TheCacheGivesWhatItWouldWithoutPrefetchAndOneLogLinePerFault) {
    const Image picture = gradient(40, 30);
    const std::string png = encodePNG(picture);
    m_dir.write("res/good.png", png);
    m_dir.write("res/photo.jpg", encodeJpeg(solidImage(24, 16, kRed), 90));
    m_dir.write("res/broken.png", png.substr(0, png.size() / 2));
    m_dir.write("res/empty.png", "");
    struct Case {
        const char* file;
        int width;  // 0: no texture
        bool opaque;
        const char* logged;  // the one line naming the file, or null
    };
    const Case cases[] = {
        {"good.png", 40, false, nullptr},
        {"photo.jpg", 24, true, nullptr},
        {"broken.png", 0, false, "broken PNG broken.png"},
        {"empty.png", 0, false, "empty.png is empty or unreadable"},
        {"missing.png", 0, false, "picture missing.png not found"},
    };
    for (const bool prefetched : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + (prefetched ? ", prefetched" : ""));
            Engine::shutdown();
            FileUtils* files = FileUtils::getInstance();
            files->setResourceRoot(m_dir.path().string());
            LogCapture log;
            TextureCache* cache = TextureCache::getInstance();
            // Named from the root, asked for through a search path, as the browser's launch does.
            if (prefetched) {
                cache->prefetch({std::string("res/") + c.file});
                cache->waitForPrefetch();
            }
            files->addSearchPath("res");
            Texture2D* texture = cache->addImage(c.file);
            if (c.width == 0) {
                EXPECT_EQ(texture, nullptr);
            } else {
                ASSERT_NE(texture, nullptr);
                EXPECT_EQ(texture->getPixelsWide(), c.width);
                EXPECT_EQ(texture->isOpaque(), c.opaque);
            }
            EXPECT_EQ(log.lines().size(), c.logged ? 1u : 0u);
            if (c.logged) {
                EXPECT_EQ(log.count(c.logged), 1u);
            }
        }
    }
}

TEST_F(PicturePrefetchTest, APictureNeverAskedForIsDroppedWithTheUnusedTextures) {
    m_dir.write("red.png", encodePNG(solidImage(40, 40, kRed)));
    TextureCache* cache = TextureCache::getInstance();
    cache->prefetch({"red.png"});
    cache->waitForPrefetch();
    cache->removeUnusedTextures();
    // Changed on disk after the drop: the cache reads the file afresh instead of the prefetched copy.
    m_dir.write("red.png", encodePNG(solidImage(20, 10, kRed)));
    Texture2D* texture = cache->addImage("red.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 20);
}

}  // namespace
