// The house ads at a fixed local date: this binary runs under libfaketime with the wall clock stopped on
// Wednesday 2026-12-23 12:00 UTC and TZ=UTC (see CMakeLists.txt); a test moves the local weekday by
// changing TZ. Asserts on the scene graph, the settings, the trace and a frame read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <ostream>

#include "Classes/HouseAds.h"
#include "Classes/InGameMenu.h"
#include "Classes/SportLevel.h"
#include "tests/Classes/support/SportFixture.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "helpers/svh-utils/SettingsManager.h"
#include "tests/support/GLTestSupport.h"

namespace sport::test {
namespace {

// The day stamp runs one ahead of tm_wday, where Wednesday is 3; Thursday is therefore 5. A stamp
// reads 0 while no ad of its kind has been shown.
constexpr int kWednesday = 4;

// Fixture for the ad tests: it pins the time zone, checks the stopped clock and clears the stamps,
// then finds the ad by walking the scene graph. The finders search anew on every call, so they
// follow the current level and give null once the ad is gone.
class HouseAdsTest : public SportTest {
protected:
    void SetUp() override {
        ::setenv("TOVO_URL_OPENER", "none", 1);
        useTimeZone("UTC");
        SportTest::SetUp();
        // A skip raised in the base set-up returns only from that function, so it has to be
        // checked here before going on.
        if (IsSkipped()) return;
        ASSERT_EQ(getAdsDayStamp(), kWednesday) << "the test must run under libfaketime (see CMakeLists.txt)";
        // Stamps left from an earlier test would keep today's ads from showing.
        clearAdsStamps();
    }
    // The zone belongs to the process, and a test may have moved it; it is put back for whatever
    // runs next.
    void TearDown() override {
        SportTest::TearDown();
        useTimeZone("UTC");
    }
    static void useTimeZone(const char* zone) {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }

    // The ad's black layer on the exercise scene, or null.
    static eng::LayerColor* adLayer() {
        if (!g_level) return nullptr;
        // The ad layer is recognised by its z-order alone. If the ad's order changes, this number
        // must change with it, or the tests that expect no ad would pass without looking at
        // anything.
        for (eng::Node* child : g_level->getChildren())
            if (child->getLocalZOrder() == 1000000001) return dynamic_cast<eng::LayerColor*>(child);
        return nullptr;
    }
    static eng::Sprite* adPicture() {
        eng::LayerColor* layer = adLayer();
        if (!layer) return nullptr;
        for (eng::Node* child : layer->getChildren())
            if (auto* picture = dynamic_cast<eng::Sprite*>(child)) return picture;
        return nullptr;
    }
    static eng::ui::Button* adClose() {
        eng::LayerColor* layer = adLayer();
        if (!layer) return nullptr;
        for (eng::Node* child : layer->getChildren())
            if (auto* button = dynamic_cast<eng::ui::Button*>(child)) return button;
        return nullptr;
    }
    static int stamp(const char* key) { return SettingsManager::getInstance()->getInt(key); }
    // Opens the level and lets its entry finish.
    SportLevel* open(const char* level) {
        SportLevel* opened = openLevel(level);
        runSeconds(1.0);
        return opened;
    }
};

// The level is Monday's while the clock says Wednesday: the stamp takes the day of the clock, not
// the day the level stands for.
TEST_F(HouseAdsTest, TheFirstMondayOpeningOnAWednesdayCoversTheScreenAndStampsFour) {
    ASSERT_NE(open("sc-01-cat"), nullptr);
    ASSERT_NE(adLayer(), nullptr);
    EXPECT_EQ(stamp("firstAdsDate"), kWednesday);
    EXPECT_EQ(stamp("endAdsDate"), 0);
    EXPECT_EQ(adLayer()->getContentSize(), g_level->m_visibleSize);
    EXPECT_EQ(adPicture()->getTexture()->getPixelsWide(), 200);  // ads-level-end.jpg: record A's picture

    // Black all round, the picture in the middle, above the menu.
    const eng::Image frame = tovo::test::drawAndReadFrame(eng::Director::getInstance()->getRunningScene());
    EXPECT_EQ(tovo::test::pixelAt(frame, 10, 10), (eng::Color4B{0, 0, 0, 255}));
    EXPECT_EQ(tovo::test::pixelAt(frame, 620, 1076), (eng::Color4B{0, 0, 0, 255}));  // where Play stands
    const eng::Color4B middle = tovo::test::pixelAt(frame, 320, 568);
    // JPEG is lossy, so the decoded colour is allowed to be 8 off in each channel.
    EXPECT_NEAR(middle.r, 250, 8);
    EXPECT_NEAR(middle.g, 180, 8);
    EXPECT_NEAR(middle.b, 40, 8);

    // Friday later that day: the start ad was shown today.
    ASSERT_NE(open("sc-05-panda"), nullptr);
    // Friday's level shares Monday's record, and the start stamp already holds today's weekday.
    EXPECT_EQ(adLayer(), nullptr);
}

TEST_F(HouseAdsTest, AStartAdStampHoldsOnlyAWeekday) {
    // The stamp is a bare weekday without a date, so one from any earlier Wednesday silences
    // today's start ad as well.
    SettingsManager::getInstance()->setInt("firstAdsDate", kWednesday);  // shown on some earlier Wednesday
    ASSERT_NE(open("sc-01-cat"), nullptr);
    EXPECT_EQ(adLayer(), nullptr);

    // POSIX zone names reverse the sign: GMT-13 is 13 hours ahead of UTC, which turns Wednesday
    // 12:00 into Thursday 01:00 and the stamp into 5.
    useTimeZone("Etc/GMT-13");  // 01:00 on Thursday there
    ASSERT_NE(open("sc-03-fox"), nullptr);
    EXPECT_NE(adLayer(), nullptr);
    EXPECT_EQ(stamp("firstAdsDate"), 5);
}

struct Dismissal {
    const char* name;
    bool tapPicture;
    double changeAfter;  // seconds from the tap to the change to the selector
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Dismissal.
void PrintTo(const Dismissal& d, std::ostream* out) {
    *out << d.name;
}

class EndAdDismissalTest : public HouseAdsTest, public ::testing::WithParamInterface<Dismissal> {};

// Back first brings up the ad instead of leaving, and the stamp is written at that moment, not at
// the dismissal. After the tap the level changes; a second level left on the same day then goes
// without an ad.
TEST_P(EndAdDismissalTest, LeavingTuesdayWaitsForTheAdThenThursdayGoesStraight) {
    const Dismissal d = GetParam();
    ASSERT_NE(open("sc-02-rabbit"), nullptr);
    EXPECT_EQ(adLayer(), nullptr);  // record B is an end ad
    pressBack();
    ASSERT_NE(adLayer(), nullptr);
    EXPECT_EQ(stamp("endAdsDate"), kWednesday);
    EXPECT_EQ(adPicture()->getTexture()->getPixelsWide(), 200);
    // Five seconds without a departure show that the ad waits for a tap over that time.
    runSeconds(5.0);
    EXPECT_TRUE(departures().empty());

    const double tapped = now();
    if (d.tapPicture)
        tapNode(adPicture());
    else
        tapNode(adClose());
    ASSERT_TRUE(runUntil([&] { return !departures().empty(); }, 1.0));
    // The picture leaves at once, the close button after 0.3 s, so its departure must fall between
    // 0.25 and 0.35 s after the tap.
    EXPECT_NEAR(departures()[0].t - tapped, d.changeAfter, 0.05);
    const auto urls = traced("url.open");
    ASSERT_EQ(urls.size(), d.tapPicture ? 1u : 0u);
    if (d.tapPicture) {
        // rfind with position 0 is a prefix test: it can match only at the start.
        EXPECT_EQ(fieldText(urls[0].line, "url").rfind("https://", 0), 0u);
        EXPECT_NE(fieldText(urls[0].line, "url").find("utm_source="), std::string::npos);
    }
    runSeconds(1.0);

    // departures() reads the captured trace, so without this the first level's departure would be
    // counted again below.
    m_trace.clear();
    ASSERT_NE(open("sc-04-koala"), nullptr);
    pressBack();
    EXPECT_EQ(adLayer(), nullptr);
    EXPECT_EQ(departures().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, EndAdDismissalTest,
                         ::testing::Values(Dismissal{"TapOnThePicture", true, 0.0},
                                           Dismissal{"CloseButton", false, 0.3}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(HouseAdsTest, MondayNeverShowsAnEndAd) {
    // Marks the start ad as already shown today, so that Monday's level opens uncovered and Back
    // is tested alone.
    SettingsManager::getInstance()->setInt("firstAdsDate", kWednesday);
    ASSERT_NE(open("sc-01-cat"), nullptr);
    pressBack();
    EXPECT_EQ(adLayer(), nullptr);
    EXPECT_EQ(departures().size(), 1u);
    EXPECT_EQ(stamp("endAdsDate"), 0);
}

TEST_F(HouseAdsTest, TheSceneRunsBehindAnEndAdAndASecondLeavingGoesAtOnce) {
    ASSERT_NE(open("sc-02-rabbit"), nullptr);
    tapNode(menu()->m_playButton);
    runSeconds(10.0);
    pressBack();
    ASSERT_NE(adLayer(), nullptr);
    runSeconds(20.0);
    EXPECT_EQ(g_level->m_stepIndex, 2);  // steps go on behind the ad, and speak
    EXPECT_EQ(voiceLines().size(), 2u);
    pressBack();
    // One departure in all: the first Back was held by the ad, the second went through without the
    // ad being dismissed.
    EXPECT_EQ(departures().size(), 1u);
}

TEST_F(HouseAdsTest, TappingTheBlackAroundThePictureDoesNothing) {
    ASSERT_NE(open("sc-02-rabbit"), nullptr);
    pressBack();
    ASSERT_NE(adLayer(), nullptr);
    // The picture is 200 wide and centred on x = 320, so it spans 220 to 420; x = 30 lies well out
    // on the black.
    tapAt({30.f, 100.f});
    runSeconds(1.0);
    EXPECT_NE(adLayer(), nullptr);
    EXPECT_TRUE(departures().empty());
    EXPECT_TRUE(traced("url.open").empty());
}

struct PictureCase {
    int width, height;
    float scale;
};

void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << c.width << "x" << c.height;
}

class AdPictureSizeTest : public HouseAdsTest, public ::testing::WithParamInterface<PictureCase> {};

// The expected scale is the screen height over the picture height, capped at 1: 1136 / 2272 = 0.5,
// while 300 and 1136 high stay at 1. The picture is written before the level opens because Tiger's
// ad is a start ad, loaded on opening.
TEST_P(AdPictureSizeTest, IsShrunkToTheScreenHeightButNeverEnlarged) {
    const PictureCase c = GetParam();
    writeJpeg("res/txtres/ads/ads-level-end.jpg", c.width, c.height);
    ASSERT_NE(open("sc-07-tiger"), nullptr);
    ASSERT_NE(adPicture(), nullptr);
    EXPECT_FLOAT_EQ(adPicture()->getScale(), c.scale);
    EXPECT_EQ(adPicture()->getPosition(), eng::Vec2(320.f, g_level->m_visibleSize.height / 2));
}

INSTANTIATE_TEST_SUITE_P(Sizes, AdPictureSizeTest,
                         ::testing::Values(PictureCase{200, 300, 1.f}, PictureCase{600, 2272, 0.5f},
                                           PictureCase{640, 1136, 1.f}),
                         [](const auto& param) {
                             return std::to_string(param.param.width) + "x" +
                                    std::to_string(param.param.height);
                         });

TEST_F(HouseAdsTest, APictureThatDoesNotLoadShowsNoAdAndTheLevelChangesAtOnce) {
    removeResource("res/txtres/ads/ads-level-start.jpg");
    ASSERT_NE(open("sc-06-dog"), nullptr);
    // Capturing begins after the level is open, so the count covers only the attempt made by Back.
    eng::LogCapture log;
    pressBack();
    EXPECT_EQ(adLayer(), nullptr);
    EXPECT_EQ(departures().size(), 1u);
    EXPECT_EQ(log.count("'txtres/ads/ads-level-start.jpg' did not load, no ad shown"), 1u);
}

TEST_F(HouseAdsTest, TheSevenLevelsShareTwoRecords) {
    const TAdsRecord* a = getAdsRecord("sc-01-cat");
    const TAdsRecord* b = getAdsRecord("sc-02-rabbit");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(a->atStart);
    EXPECT_FALSE(b->atStart);
    // The file names run opposite to their use: the start ad shows ads-level-end.jpg and the end
    // ad ads-level-start.jpg.
    EXPECT_EQ(a->image, "txtres/ads/ads-level-end.jpg");
    EXPECT_EQ(b->image, "txtres/ads/ads-level-start.jpg");
    // A promotes a course page of the site whose home page B promotes (each with its own query).
    const std::string home = b->link.substr(0, b->link.find('?'));
    // A's link must begin with B's address up to the query and have its own '?' further along,
    // which means a longer path on the same site.
    EXPECT_TRUE(a->link.rfind(home, 0) == 0 && a->link.find('?') > home.size()) << a->link << " " << b->link;
    // Pointers are compared, so the levels must share one record and not hold equal copies.
    for (const char* name : {"sc-03-fox", "sc-05-panda", "sc-07-tiger"})
        EXPECT_EQ(getAdsRecord(name), a) << name;
    for (const char* name : {"sc-04-koala", "sc-06-dog"}) EXPECT_EQ(getAdsRecord(name), b) << name;
    EXPECT_EQ(getAdsRecord("sc-00-selector"), nullptr);
    // Four levels on A and three on B; the selector has no entry.
    EXPECT_EQ(g_adsMap.size(), 7u);
}

}  // namespace
}  // namespace sport::test
