// Loading scene files: the built tree and its properties, the layout on two screen heights, clicks on
// loaded buttons, custom readers, and files refused with one log line.
#include "tests/platform/engine/ui/UiTestSupport.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/scene/NodeReader.h"
#include "engine/scene/NodeReaderRegistry.h"
#include "engine/scene/SceneReader.h"
#include "engine/services/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Picture.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace eng;

// A sheet of two frames: "scene-test-green" (10x10) and "scene-test-blue" (30x20).
const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>scene-test-green</key><dict><key>frame</key><string>{{0,0},{10,10}}</string></dict>
    <key>scene-test-blue</key><dict><key>frame</key><string>{{10,0},{30,20}}</string></dict>
  </dict>
  <key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string></dict>
</dict></plist>)";

// Each test starts with the resource files written by SetUp and ends with an empty reader
// registry. Tests load a scene, look nodes up by name through find and compare their properties.
// Sizes expected there come from the pictures made here, so changing a picture's size breaks them.
class SceneLoaderTest : public tovo::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        FileUtils::getInstance()->addSearchPath(
            (tovo::test::sourceDir() / "tests/platform/engine/scene/data").string());
        // The 40x20 size matters: the home button takes its content size from its normal picture,
        // and a test expects exactly that.
        writePicture("scene-test/red.png", 40, 20, Color4B{255, 0, 0, 255});
        Image sheet;
        sheet.width = 40;
        sheet.height = 20;
        // Four bytes a pixel in RGBA order, 40 * 20 * 4 = 3200 in all. The buffer must have its
        // full size before pixel() hands out pointers into it.
        sheet.pixels.resize(40 * 20 * 4);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) {
                uint8_t* p = sheet.pixel(x, y);
                // The colours follow the frames in kSheet: columns 0 to 9 are green and columns 10
                // to 39 blue, so the blue frame {{10,0},{30,20}} starts where the green ends.
                const bool green = x < 10;
                p[0] = 0;
                p[1] = green ? 255 : 0;
                p[2] = green ? 0 : 255;
                p[3] = 255;
            }
        }
        writeResource("scene-test/sheet.png", encodePNG(sheet));
        // The plist names its texture as plain "sheet.png", so the two files are written side by
        // side.
        writeResource("scene-test/sheet.plist", kSheet);
    }
    void TearDown() override {
        // The registry is shared by all tests, and registered factories may refer to readers that
        // were locals of the finished test body. Clearing it keeps a later test from calling them.
        NodeReaderRegistry::clear();
        UiTest::TearDown();
    }

    // Searches the whole tree below root, which must not be null. Both checks are non-fatal: a
    // missing name fails them both, since casting null gives null, and the caller then receives
    // nullptr.
    template <class T>
    static T* find(Node* root, const char* name) {
        Node* node = root->findDescendantByName(name);
        EXPECT_NE(node, nullptr) << name;
        T* typed = dynamic_cast<T*>(node);
        EXPECT_NE(typed, nullptr) << name << " has the wrong type";
        return typed;
    }
};

TEST_F(SceneLoaderTest, BuildsTheTreeWithItsProperties) {
    // Capturing starts before the load so that any line the loader writes is counted.
    LogCapture log;
    Node* root = SceneReader::createNodeWithFile("scene-test.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(log.lines().size(), 0u) << "a good file loads silently";
    EXPECT_EQ(root->getName(), "root");
    ASSERT_EQ(root->getChildrenCount(), 1u);
    auto* panel = find<ui::Layout>(root, "panel");
    EXPECT_EQ(panel->getParent(), root);
    EXPECT_EQ(panel->getBackgroundColor(), (Color4B{0, 0, 64, 255}));

    auto* home = find<ui::Button>(root, "home-btn");
    EXPECT_EQ(home->getTag(), 7);
    EXPECT_EQ(home->getContentSize(), Size(40, 20)) << "as large as its normal picture";
    EXPECT_EQ(home->getAnchorPoint(), Vec2(0, 1));
    auto* play = find<ui::Button>(root, "play-btn");
    EXPECT_EQ(play->getContentSize(), Size(120, 80));
    EXPECT_EQ(play->getTitleText(), "Play");
    EXPECT_FLOAT_EQ(play->getTitleFontSize(), 30.f);
    EXPECT_EQ(play->getTitleColor(), (Color3B{255, 255, 0}));
    EXPECT_TRUE(play->isTouchEnabled());

    auto* hud = find<ui::Widget>(root, "hud");
    EXPECT_EQ(hud->getPosition(), Vec2(600, 1000));
    EXPECT_EQ(hud->getLocalZOrder(), 5);
    EXPECT_EQ(hud->getOpacity(), 128);
    EXPECT_FLOAT_EQ(hud->getRotation(), 15.f);
    // The two scale factors differ, so mixing up the axes or applying one to both would show.
    EXPECT_EQ(hud->getScaleX(), 2.f);
    EXPECT_EQ(hud->getScaleY(), 1.f);
    EXPECT_FALSE(hud->isTouchEnabled()) << "plain nodes take no touches";
    // Searching from hud instead of root also proves that the label lies below hud, which the
    // opacity check after it relies on.
    auto* count = find<ui::Text>(hud, "count-lbl");
    EXPECT_EQ(count->getString(), "20");
    EXPECT_EQ(count->getTextColor(), (Color4B{255, 255, 0, 255}));
    EXPECT_EQ(count->getDisplayedOpacity(), 128) << "opacity cascades";

    auto* logo = find<ui::Picture>(root, "logo");
    // 10x10 is the size of the green frame; the whole sheet would give 40x20.
    EXPECT_EQ(logo->getContentSize(), Size(10, 10)) << "the sheet frame's size";
    EXPECT_EQ(panel->getChildren().front(), logo) << "z -1 draws first";

    auto* strip = find<ui::ScrollView>(root, "strip");
    EXPECT_EQ(strip->getDirection(), ui::ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(strip->getInnerContainerSize(), Size(1000, 100));
    EXPECT_FALSE(strip->isScrollBarEnabled());
    // What the file lists as content of the scroll view has to end up in its inner container, not
    // directly under the view.
    EXPECT_EQ(find<ui::Button>(root, "app-1")->getParent(), strip->getInnerContainer());
    EXPECT_FALSE(find<ui::Widget>(root, "hidden")->isVisible());

    // Drawn: the home button's red picture at its place, the panel's fill elsewhere.
    show(root);
    const auto frame = drawFrame();
    // Points are counted from the bottom left. The button's top-left corner is at (20, 1116) and
    // it measures 40x20, so it covers x 20 to 60 and y 1096 to 1116, and (40, 1106) is its centre.
    EXPECT_EQ(at(frame, 40, 1136 - 30), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(at(frame, 5, 600), (Color4B{0, 0, 64, 255}));
}

TEST_F(SceneLoaderTest, LayoutFollowsTheVisibleSize) {
    struct Screen {
        Size frame;
        float height;
    };
    // The design width stays 640 and the height follows the screen: 1920 * 640 / 1080 = 1137.8,
    // which is expected as the whole number 1138. The first screen maps one to one.
    for (const Screen& screen : {Screen{Size(640, 1136), 1136.f}, Screen{Size(1080, 1920), 1138.f}}) {
        SCOPED_TRACE(screen.height);
        // The screen is set before the load because the scene is laid out against the visible size
        // while loading.
        useScreen(screen.frame);
        ASSERT_EQ(Director::getInstance()->getVisibleSize(), Size(640, screen.height));
        Node* root = SceneReader::createNodeWithFile("scene-test.csb");
        ASSERT_NE(root, nullptr);
        const float h = screen.height;
        EXPECT_EQ(root->getContentSize(), Size(640, h));
        EXPECT_EQ(find<ui::Layout>(root, "panel")->getContentSize(), Size(640, h));
        EXPECT_EQ(find<ui::Button>(root, "home-btn")->getPosition(), Vec2(20, h - 20))
            << "pinned to the top left";
        // The button is 80 high and placed by its centre, so a gap of 40 below it puts y at 40 +
        // 80 / 2 = 80 on either screen.
        EXPECT_EQ(find<ui::Button>(root, "play-btn")->getPosition(), Vec2(320, 80))
            << "centred, 40 above the bottom";
        auto* bar = find<ui::Layout>(root, "bar");
        EXPECT_FLOAT_EQ(bar->getContentSize().width, 620.f);
        // A tenth of the height is not exact in binary, hence the float comparisons. At 1136 the
        // bar is 113.6 high and sits at y 1022.4.
        EXPECT_FLOAT_EQ(bar->getContentSize().height, h * 0.1f);
        EXPECT_FLOAT_EQ(bar->getPositionX(), 10.f);
        EXPECT_FLOAT_EQ(bar->getPositionY(), h - h * 0.1f);
        EXPECT_FLOAT_EQ(find<ui::Picture>(root, "logo")->getPositionY(), h * 0.75f);
        EXPECT_EQ(find<ui::Widget>(root, "hud")->getPosition(), Vec2(600, 1000)) << "no rule: left as stored";
    }

    // The game resizes a node and runs the pass again over it.
    Node* root = SceneReader::createNodeWithFile("scene-test.csb");
    ASSERT_NE(root, nullptr);
    auto* panel = find<ui::Layout>(root, "panel");
    // The screen is still the 1138 high one from the loop. The button landing at 1000 - 20 = 980
    // shows that the pass measures against the panel's present size and not the screen.
    panel->setContentSize(Size(640, 1000));
    ui::runLayoutPass(panel);
    EXPECT_EQ(find<ui::Button>(root, "home-btn")->getPosition(), Vec2(20, 980));
}

// A page rotated or resized: a level's screen-sized root and the scene below it follow the new visible
// area as if they had been loaded at it.
TEST_F(SceneLoaderTest, ALoadedSceneFollowsAChangeOfTheVisibleSize) {
    // Flattens a tree into name, position and size, parents before their children. Comparing two
    // such lists therefore also catches a missing, extra or reordered node.
    const auto geometry = [](Node* root) {
        std::vector<std::tuple<std::string, Vec2, Size>> boxes;
        // A std::function, because the lambda has to call itself by name.
        std::function<void(Node*)> collect = [&](Node* node) {
            boxes.emplace_back(node->getName(), node->getPosition(), node->getContentSize());
            for (Node* child : node->getChildren()) collect(child);
        };
        collect(root);
        return boxes;
    };
    // Besides building the tree, this leaves the view at the given frame size, so the order of
    // calls matters to the caller.
    const auto loadAt = [&](const Size& frame) {
        useScreen(frame);
        // As the levels do: a root of their own sized to the visible area with a scene laid out against
        // it, and a scene below a node of no size (a menu's custom node) sized to the area by the game.
        Node* level = Node::create();
        level->setContentSize(Director::getInstance()->getVisibleSize());
        Node* menu = Node::create();
        level->addChild(menu);
        for (Node* parent : {level, menu}) {
            Node* scene = SceneReader::createNodeWithFile("scene-test.csb");
            // ASSERT macros return without a value and can't be used in a lambda that returns a
            // node, so a failed load is recorded and skipped.
            EXPECT_NE(scene, nullptr);
            if (scene != nullptr) parent->addChild(scene);
        }
        return level;
    };
    const Size portrait(1170, 2532), landscape(2532, 1170), tablet(1536, 2048);
    for (const auto& [from, to] :
         {std::pair{portrait, landscape}, std::pair{landscape, portrait}, std::pair{portrait, tablet}}) {
        SCOPED_TRACE(testing::Message()
                     << from.width << "x" << from.height << " to " << to.width << "x" << to.height);
        // The expected tree is built first. Loading the moved one last leaves the view at the old
        // size, which is what the next line must read before the frame changes.
        RefPtr<Node> expected(loadAt(to));
        RefPtr<Node> moved(loadAt(from));
        const Size before = Director::getInstance()->getVisibleSize();
        Director::getInstance()->getOpenGLView()->setFrameSize(to.width, to.height);
        const Size after = Director::getInstance()->getVisibleSize();
        ASSERT_EQ(after, expected->getContentSize());
        // Were both sizes equal, the comparison below would pass without anything having been
        // moved.
        ASSERT_NE(before, after);
        ui::followVisibleSize(moved.get(), before, after);
        EXPECT_EQ(moved->getContentSize(), after);
        EXPECT_EQ(geometry(moved.get()), geometry(expected.get()));
    }
    // A null root is accepted; the check is simply that the call returns.
    ui::followVisibleSize(nullptr, Size(1, 1), Size(2, 2));
}

TEST_F(SceneLoaderTest, LoadedButtonsAnswerClicks) {
    Node* root = SceneReader::createNodeWithFile("scene-test.csb");
    ASSERT_NE(root, nullptr);
    show(root);
    int clicks = 0;
    auto* play = find<ui::Button>(root, "play-btn");  // 120x80 centred at (320, 80)
    play->addClickEventListener([&clicks](Ref*) { ++clicks; });

    tap(Vec2(320, 80));
    EXPECT_EQ(clicks, 1);
    // The button spans y 40 to 120. This touch starts inside it and is released at y 300, which
    // must not count as a click.
    touchBegan(Vec2(320, 80));
    touchMoved(Vec2(320, 300));
    touchEnded(Vec2(320, 300));
    EXPECT_EQ(clicks, 1) << "ended outside";
    play->setEnabled(false);
    tap(Vec2(320, 80));
    EXPECT_EQ(clicks, 1) << "disabled";
}

// A reader for a custom class, as the game writes them: a plain node with the stored properties.
class PlainNodeReader : public NodeReader {
public:
    // Sets only the node's own properties and leaves the children to the loader. A refused request
    // is counted too, and returning nullptr makes the loader reject the whole file.
    Node* createNode(const SceneNodeDesc& desc) override {
        ++calls;
        if (refuse) return nullptr;
        Node* node = Node::create();
        applyNodeProperties(node, desc);
        return node;
    }
    int calls = 0;
    bool refuse = false;
};

// The menu takes 100% by 50% of its surroundings, and the button's anchor (1, 1) with zero right
// and top margins puts its position at the menu's top-right corner.
const char* kCustomScene = R"({"format": "tovo-scene", "version": 1, "root":
    {"type": "custom", "class": "ScIngameMenuNodeReader", "name": "menu", "position": [5, 6], "tag": 3,
     "layout": {"percentSize": [100, 50]},
     "children": [{"type": "button", "name": "sc-igm-play-btn", "normal": {"file": "scene-test/red.png"},
                   "anchor": [1, 1], "layout": {"right": 0, "top": 0}}]}})";

TEST_F(SceneLoaderTest, CustomClassesAreBuiltByTheirRegisteredReaders) {
    PlainNodeReader first, second;
    // The factory hands out the address of a local reader, so the test keeps ownership and can
    // read its call count after the load.
    NodeReaderRegistry::registerReader("ScIngameMenuNodeReader", [&first] { return &first; });
    EXPECT_TRUE(NodeReaderRegistry::isRegistered("ScIngameMenuNodeReader"));

    // The scene text is passed in directly; the second argument is the name by which log lines
    // refer to it.
    Node* menu = SceneReader::createNodeWithData(kCustomScene, "custom.csb");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(dynamic_cast<ui::Widget*>(menu), nullptr) << "the reader's plain node";
    EXPECT_EQ(menu->getName(), "menu");
    EXPECT_EQ(menu->getPosition(), Vec2(5, 6));
    EXPECT_EQ(menu->getTag(), 3);
    auto* play = menu->getChildByName<ui::Button>("sc-igm-play-btn");
    ASSERT_NE(play, nullptr) << "the loader adds the children";
    // Laid out when loaded, the plain node too: half the screen, the button in its top-right corner.
    EXPECT_EQ(menu->getContentSize(), Size(640, 568));
    // With zero margins the position equals the menu's size: half of 1136 is 568.
    EXPECT_EQ(play->getPosition(), Vec2(640, 568));

    // Registering again replaces the reader.
    NodeReaderRegistry::registerReader("ScIngameMenuNodeReader", [&second] { return &second; });
    ASSERT_NE(SceneReader::createNodeWithData(kCustomScene, "custom.csb"), nullptr);
    // Unchanged at 1, so the replaced reader was not asked again.
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);

    // A reader that refuses, and a class without a reader, refuse the file with one line.
    second.refuse = true;
    {
        LogCapture log;
        EXPECT_EQ(SceneReader::createNodeWithData(kCustomScene, "custom.csb"), nullptr);
        // Exactly one line: a refusal must not be reported again on its way up through the loader.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("custom.csb"));
    }
    NodeReaderRegistry::unregisterReader("ScIngameMenuNodeReader");
    {
        LogCapture log;
        EXPECT_EQ(SceneReader::createNodeWithData(kCustomScene, "custom.csb"), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("custom.csb"));
        EXPECT_TRUE(log.contains("ScIngameMenuNodeReader"));
    }
    {
        // Found before anything is built: the missing picture of the earlier sibling is never loaded.
        LogCapture log;
        const char* deep = R"({"format": "tovo-scene", "version": 1, "root": {"type": "node", "children": [
            {"type": "picture", "image": {"file": "missing.png"}},
            {"type": "custom", "class": "CaptchaPopupNodeReader"}]}})";
        EXPECT_EQ(SceneReader::createNodeWithData(deep, "deep.csb"), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("deep.csb"));
        // Children are counted from zero, so the picture is children[0] and the custom node, whose
        // class has no reader, is children[1].
        EXPECT_TRUE(log.contains("root.children[1]"));
    }
}

}  // namespace
