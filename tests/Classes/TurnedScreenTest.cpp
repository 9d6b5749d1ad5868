// A turned screen while the overlays the game places in code are up: the house ad, the captions and the
// week page, made at one visible size and followed to another, stand as ones made at the new size. Runs
// in the house-ad binary, whose faked Wednesday brings up Monday's start ad.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Classes/HouseAds.h"
#include "Classes/InGameMenu.h"
#include "Classes/Parents/CaptionLayer.h"
#include "Classes/Parents/WeekPage.h"
#include "Classes/SportLevel.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/ui/LayoutPass.h"
#include "engine/ui/Text.h"
#include "tests/Classes/support/SportFixture.h"

namespace sport::test {
namespace {

// Every node of the subtree, one line each: its name, position, size and scale.
std::vector<std::string> geometry(eng::Node* root) {
    std::vector<std::string> lines;
    std::function<void(eng::Node*)> collect = [&](eng::Node* node) {
        char line[256];
        std::snprintf(line, sizeof line, "%s at %.2f,%.2f size %.2fx%.2f scale %.4f,%.4f",
                      node->getName().c_str(), node->getPositionX(), node->getPositionY(),
                      node->getContentSize().width, node->getContentSize().height, node->getScaleX(),
                      node->getScaleY());
        lines.emplace_back(line);
        for (eng::Node* child : node->getChildren()) collect(child);
    };
    if (root != nullptr) collect(root);
    return lines;
}

class TurnedScreenTest : public SportTest {
protected:
    void SetUp() override {
        SportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_savedFrame = eng::Director::getInstance()->getOpenGLView()->getFrameSize();
        clearAdsStamps();
        CaptionLayer::setEnabled(true);
        // A picture taller than every screen below, so that the ad shrinks it to the screen's height.
        writeJpeg("res/txtres/ads/ads-level-end.jpg", 320, 1600);
        writeResource("res/voice/phrases.txt", "p-1 | раз, два | one, two\n");
    }
    void TearDown() override {
        if (m_savedFrame.width > 0.f)
            eng::Director::getInstance()->getOpenGLView()->setFrameSize(m_savedFrame.width,
                                                                        m_savedFrame.height);
        SportTest::TearDown();
    }
    static void useFrame(const eng::Size& frame) {
        eng::Director::getInstance()->getOpenGLView()->setFrameSize(frame.width, frame.height);
    }

    eng::Size m_savedFrame;
};

TEST_F(TurnedScreenTest, TheAdTheCaptionsAndTheWeekPageFollowTheNewVisibleArea) {
    // A phone upright, a tablet (the page's upright column on a turned phone is no wider), and back.
    const eng::Size phone(1170, 2532), tablet(1536, 2048);
    for (const auto& [from, to] : {std::pair{phone, tablet}, std::pair{tablet, phone}}) {
        SCOPED_TRACE(testing::Message()
                     << from.width << "x" << from.height << " to " << to.width << "x" << to.height);
        clearAdsStamps();
        useFrame(from);
        SportLevel* level = openLevel("sc-01-cat");
        ASSERT_NE(level, nullptr);
        runSeconds(1.0);
        eng::Node* ad = level->getChildByName("ads-layer");
        ASSERT_NE(ad, nullptr) << "Monday's start ad on a Wednesday";
        ASSERT_NE(level->m_captions, nullptr);
        level->m_captions->showLine("p-1", 5.0);
        ASSERT_EQ(level->m_captions->shownTexts().size(), 1u);
        const std::string font = level->m_menu && level->m_menu->m_countLabel
                                     ? level->m_menu->m_countLabel->getFontName()
                                     : std::string();
        WeekPage::openOn(level, "");
        ASSERT_NE(level->getChildByName(WeekPage::kName), nullptr);

        // The turn, as the browser host follows it.
        eng::Director* director = eng::Director::getInstance();
        const eng::Size before = director->getVisibleSize();
        useFrame(to);
        const eng::Size after = director->getVisibleSize();
        ASSERT_NE(before, after);
        eng::ui::followVisibleSize(director->getRunningScene(), before, after);

        // Fresh ones at the new size.
        const eng::Vec2 origin = director->getVisibleOrigin();
        eng::RefPtr<eng::Node> holder(eng::Node::create());
        const TAdsRecord* record = getAdsRecord("sc-01-cat");
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(showHouseAd(holder.get(), after, *record, {}));
        eng::RefPtr<CaptionLayer> captions(CaptionLayer::create(origin, after, font));
        ASSERT_TRUE(captions);
        captions->showLine("p-1", 5.0);
        eng::RefPtr<WeekPage> page(WeekPage::create(origin, after, ""));
        ASSERT_TRUE(page);

        EXPECT_EQ(ad->getContentSize(), after);
        EXPECT_LT(ad->getChildByName("ads-picture")->getScaleY(), 1.f) << "shrunk to the screen's height";
        EXPECT_EQ(geometry(ad), geometry(holder->getChildByName("ads-layer"))) << "the house ad";
        EXPECT_EQ(geometry(level->m_captions), geometry(captions.get())) << "the captions";
        EXPECT_EQ(geometry(level->getChildByName(WeekPage::kName)), geometry(page.get())) << "the week page";
    }
}

}  // namespace
}  // namespace sport::test
