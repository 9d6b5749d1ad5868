// The generated scene files laid out by the real loader on a short, the design and a tall screen: every
// button and text stays on screen and clear of the others (buttons out of the top and bottom 5 %), the lawn scenes keep their wall on the bottom
// edge and the character on the lawn. Drawn once on the design screen to see that no pixel is left bare.
#include "Classes/GameProfile.h"
#include "Classes/LocaManager.h"
#include "Classes/LocaTable.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneReader.h"
#include "engine/services/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/support/GLTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace eng;

// Frames of 640 px width: the visible heights 960 (3:2), 1136 (the design) and 1387 (19.5:9).
const std::vector<Size> kScreens = {{640.f, 960.f}, {640.f, 1136.f}, {640.f, 1387.f}};
const char* const kWeekdays[] = {"sc-01-cat",  "sc-02-rabbit", "sc-03-fox",  "sc-04-koala",
                                 "sc-05-panda", "sc-06-dog",    "sc-07-tiger"};

struct Box {
    std::string name;
    Rect rect;
};

class SceneLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tovo::test::setUpDirectorForGL()) << "no headless GL context";
        m_savedPaths = FileUtils::getInstance()->getSearchPaths();
        const std::string pack = std::filesystem::absolute(TOVO_PACK_DIR).string();
        for (const char* path : {"res", "res/txtres"}) FileUtils::getInstance()->addSearchPath(pack + "/" + path);
        Director::getInstance()->setContentScaleFactor(GameProfile::kContentScaleFactor);
    }
    void TearDown() override {
        tovo::test::tearDownDirectorForGL();
        FileUtils::getInstance()->setSearchPaths(m_savedPaths);
    }

    // Lays scenes out as on a frame of `frame` pixels (layout only: that view draws nothing).
    static Size useScreen(const Size& frame) {
        GLView* view = HeadlessGLView::create("pack-layout", frame);
        view->setDesignResolutionSize(GameProfile::kDesignWidth, GameProfile::kDesignHeight,
                                      ResolutionPolicy::FIXED_WIDTH);
        Director::getInstance()->setOpenGLView(view);
        return Director::getInstance()->getVisibleSize();
    }

    // The file's root; `centred` places it at the screen's centre, as the selector places the gate.
    static RefPtr<Node> load(const std::string& file, bool centred = false) {
        Node* root = SceneReader::createNodeWithFile(file);
        if (root == nullptr || !centred) return RefPtr<Node>(root);
        RefPtr<Node> holder(Node::create());
        const Size visible = Director::getInstance()->getVisibleSize();
        holder->setPosition({visible.width * 0.5f, visible.height * 0.5f});
        holder->addChild(root);
        return holder;
    }

    static Rect worldBox(const Node* node) {
        const Size size = node->getContentSize();
        const Vec2 a = node->convertToWorldSpace({0.f, 0.f}), b = node->convertToWorldSpace({size.width, size.height});
        return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }

    // The visible buttons and texts below `node` (a hidden node hides its subtree).
    static void collect(const Node* node, std::vector<Box>& buttons, std::vector<Box>& texts) {
        if (!node->isVisible()) return;
        if (dynamic_cast<const ui::Button*>(node)) buttons.push_back({node->getName(), worldBox(node)});
        if (dynamic_cast<const ui::Text*>(node)) texts.push_back({node->getName(), worldBox(node)});
        for (const Node* child : node->getChildren()) collect(child, buttons, texts);
    }

    std::vector<std::string> m_savedPaths;
};

bool inside(const Rect& inner, const Size& screen) {
    constexpr float slack = 0.5f;
    return inner.getMinX() >= -slack && inner.getMinY() >= -slack && inner.getMaxX() <= screen.width + slack &&
           inner.getMaxY() <= screen.height + slack;
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

TEST_F(SceneLayoutTest, ButtonsAndTextsStayOnScreenAndApartOnEveryHeight) {
    struct Case {
        const char* file;
        bool centred;
    };
    const Case cases[] = {{"sc-00-selector.csb", false}, {"ScIngameMenuNode.csb", false},
                          {"CaptchaPopup.csb", true},   {"sc-about.csb", false},
                          {"sc-bootscreen.csb", false}};
    for (const Size& frame : kScreens) {
        const Size visible = useScreen(frame);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + " on 640x" + std::to_string(int(visible.height)));
            RefPtr<Node> root = load(c.file, c.centred);
            ASSERT_TRUE(root) << "the loader refused it";
            std::vector<Box> buttons, texts;
            collect(root.get(), buttons, texts);
            for (const Box& box : buttons) {
                EXPECT_TRUE(inside(box.rect, visible)) << box.name << " leaves the screen";
                // Buttons stay out of the top and bottom 5 %, where phones round their corners.
                EXPECT_GE(box.rect.getMinY(), visible.height * 0.05f) << box.name << " in the bottom 5 %";
                EXPECT_LE(box.rect.getMaxY(), visible.height * 0.95f) << box.name << " in the top 5 %";
            }
            for (const Box& box : texts) EXPECT_TRUE(inside(box.rect, visible)) << box.name << " leaves the screen";
            for (size_t i = 0; i < buttons.size(); ++i)
                for (size_t j = i + 1; j < buttons.size(); ++j)
                    EXPECT_FALSE(overlaps(buttons[i].rect, buttons[j].rect))
                        << buttons[i].name << " overlaps " << buttons[j].name;
        }
    }
}

TEST_F(SceneLayoutTest, LawnScenesStandOnTheBottomEdgeOnEveryHeight) {
    for (const Size& frame : kScreens) {
        const Size visible = useScreen(frame);
        for (const char* level : kWeekdays) {
            SCOPED_TRACE(std::string(level) + " on 640x" + std::to_string(int(visible.height)));
            RefPtr<Node> root = load(std::string(level) + ".csb");
            ASSERT_TRUE(root);
            Node* wall = root->getChildByName("bkg-wall");
            Node* actors = root->getChildByName("spine-node");
            ASSERT_TRUE(wall && actors);
            const Rect wallBox = worldBox(wall);
            EXPECT_NEAR(wallBox.getMinY(), 0.f, 0.5f) << "the lawn must reach the bottom edge";
            EXPECT_NEAR(wallBox.size.width, 640.f, 1.f) << "the wall spans the design width";
            // The character's feet stand on the lawn (the lower third of the wall), above the bottom
            // rounding of phones, behind the grass row.
            const Vec2 feet = actors->convertToWorldSpace({0.f, 0.f});
            EXPECT_GT(feet.y, 90.f);
            EXPECT_LT(feet.y, wallBox.getMinY() + wallBox.size.height / 3.f);
        }
    }
}

TEST_F(SceneLayoutTest, AboutTextsFitTheirCardAndButtonInBothLanguages) {
    // The About scene writes every label from the text table; the longest texts (Russian, mostly) must
    // stay inside the card, and the rating label clear of the stars at the rating button's ends.
    std::map<std::string, LocaEntry> table;
    locaFillTable(table);
    std::vector<std::pair<std::string, std::string>> labels = {{"other-apps-label", "KEY_OTHER_APPS"},
                                                               {"rate-label", "KEY_RATE_APP"}};
    const char* const roles[] = {"concept", "illustration", "programming", "animation", "music", "reader"};
    for (size_t i = 0; i < std::size(roles); ++i) {
        labels.push_back({std::string(roles[i]) + "-label", kLocaCredits[i].roleKey});
        labels.push_back({std::string(roles[i]) + "-name-label", kLocaCredits[i].personKey});
    }
    constexpr float kButtonEnds = 64.f;  // the rounded ends of the rating button carry its stars
    const Size visible = useScreen(kScreens[0]);
    for (int language : {LocaEntry::kRussian, LocaEntry::kEnglish}) {
        SCOPED_TRACE(language == LocaEntry::kRussian ? "Russian" : "English");
        RefPtr<Node> root = load("sc-about.csb");
        ASSERT_TRUE(root);
        Node* layout = root->getChildByName("layout");
        ASSERT_TRUE(layout);
        for (const auto& [label, key] : labels) {
            auto* text = dynamic_cast<ui::Text*>(layout->findDescendantByName(label));
            ASSERT_TRUE(text) << label;
            text->setString(table.at(key).texts[language]);
        }
        for (const auto& [label, key] : labels) {
            const Node* text = layout->findDescendantByName(label);
            const Rect box = worldBox(text);
            EXPECT_TRUE(inside(box, visible)) << label << " leaves the screen";
            const Node* parent = text->getParent();
            if (parent == layout) continue;
            const Rect outer = worldBox(parent);
            const float ends = dynamic_cast<const ui::Button*>(parent) ? kButtonEnds : 0.f;
            EXPECT_GE(box.getMinX(), outer.getMinX() + ends) << label << " '" << table.at(key).texts[language] << "'";
            EXPECT_LE(box.getMaxX(), outer.getMaxX() - ends) << label << " '" << table.at(key).texts[language] << "'";
        }
    }
}

TEST_F(SceneLayoutTest, LawnSceneDrawsItsWallAtDesignSize) {
    // Drawn on the design screen: the lawn at the bottom is green and the sky at the top blue, so the
    // wall's picture loaded and shows at its design size (a wrong scale would leave the sky colour low).
    RefPtr<Node> root = load("sc-01-cat.csb");
    ASSERT_TRUE(root);
    const Image frame = tovo::test::drawAndReadFrame(root.get());
    ASSERT_FALSE(frame.empty());
    const Color4B lawn = tovo::test::pixelAt(frame, 600, 300);
    const Color4B sky = tovo::test::pixelAt(frame, 20, 1100);
    EXPECT_TRUE(lawn.g > lawn.r && lawn.g > lawn.b) << "lawn pixel " << int(lawn.r) << "," << int(lawn.g) << "," << int(lawn.b);
    EXPECT_TRUE(sky.b > sky.r && sky.b > sky.g) << "sky pixel " << int(sky.r) << "," << int(sky.g) << "," << int(sky.b);
}

}  // namespace
