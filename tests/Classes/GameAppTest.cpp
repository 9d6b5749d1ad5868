// The launch inside this process, where the engine's state can be read directly: what the levels and
// the skeleton loader rely on after launch, and the singletons created only when absent.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "Classes/GameApp.h"
#include "Classes/GameProfile.h"
#include "Classes/LocaManager.h"
#include "engine/base/Trace.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "helpers/DataProvider/DataProvider.h"
#include "helpers/LevelManager/LevelManager.h"
#include "helpers/platform/android/jni/JavaCallManager.h"
#include "helpers/svh-utils/SettingsManager.h"
#include "helpers/svh-utils/UtilsGeneric.h"
#include "tests/support/TempDir.h"

namespace {

// Runs the whole launch once against a headless view and checks what it leaves behind: the
// singletons, the scale, the frame interval, the search paths and the registered levels. It then
// spoils the profile's values and has GameProfile::apply restore them. The paths, the view factory
// and the early settings store must be in place before applicationDidFinishLaunching.
TEST(GameApp, TheLaunchLeavesTheEngineAsTheGameExpects) {
    tovo::test::TempDir dir;
    eng::FileUtils::getInstance()->setWritablePath(dir.file("data"));
    eng::UserDefault::setFilePath(dir.file("data/UserDefault.json"));
    // The expectations in the factory run when the launch asks for its view. The size asked for is
    // 640x1136, but the view handed back has a 1080x1920 frame, and the visible size checked
    // further down follows from that frame.
    eng::GLView::setFactory([](const std::string& name, const eng::Rect& rect, float zoom) -> eng::GLView* {
        EXPECT_EQ(name, "tovosport");
        EXPECT_EQ(rect.size.width, 640.f);
        EXPECT_EQ(rect.size.height, 1136.f);
        EXPECT_EQ(zoom, 1.f);
        return eng::HeadlessGLView::create(name, eng::Size(1080.f, 1920.f));
    });
    // A settings store made before launch is the one launch keeps.
    SettingsManager* early = SettingsManager::getInstance();
    // Counted beforehand because the file utilities are a singleton that may already hold paths;
    // the launch is judged by what it adds.
    const size_t pathsBefore = eng::FileUtils::getInstance()->getSearchPaths().size();

    GameApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());

    // The same pointer means that the launch took over the existing store; a second one would lose
    // whatever was set on the first.
    EXPECT_EQ(g_settingsManager, early);
    EXPECT_EQ(g_locaMgr, LocaManager::ms_sharedInstance);
    EXPECT_EQ(g_dataProvider, DataProvider::ms_sharedInstance);
    EXPECT_EQ(g_levelManager, LevelMgr::getInstance());
    ASSERT_NE(g_javaCallManager, nullptr);
    EXPECT_TRUE(g_javaCallManager->m_verbose);

    eng::Director* director = eng::Director::getInstance();
    // Compared bit for bit (about 1.9406), so even a last-digit change from reordered arithmetic
    // fails here, which a tolerance would let through.
    EXPECT_EQ(std::bit_cast<uint32_t>(director->getContentScaleFactor()), 0x3FF86625u);
    EXPECT_EQ(UtilsGeneric::selectedResource.skeletonScale, 0.3125f);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 30.0);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(director->getProjection(), eng::Projection::_2D);
    EXPECT_EQ(director->getOpenGLView()->getResolutionPolicy(), eng::ResolutionPolicy::FIXED_WIDTH);
    // With the width fixed at 640, a 1080x1920 frame gives 640 * 1920 / 1080 = 1137.8, a whole
    // 1138 here.
    EXPECT_EQ(director->getOpenGLView()->getVisibleSize().height, 1138.f);

    const auto& paths = eng::FileUtils::getInstance()->getSearchPaths();
    // Has to stop the test on a mismatch: the next check steps back five entries from the end. The
    // launch's paths come after the existing ones, and their order is checked too.
    ASSERT_EQ(paths.size(), pathsBefore + 5);
    EXPECT_EQ(std::vector<std::string>(paths.end() - 5, paths.end()),
              (std::vector<std::string>{"res", "res/txtres", "res/sound", "res/music", "res/generic"}));

    // The ten levels, each under its name, and the boot screen asked for first.
    for (const char* name : {"sc-bootscreen", "sc-00-selector", "sc-about", "sc-01-cat", "sc-02-rabbit",
                             "sc-03-fox", "sc-04-koala", "sc-05-panda", "sc-06-dog", "sc-07-tiger"})
        EXPECT_TRUE(g_levelManager->m_levels.contains(name)) << name;
    // Together with the ten names found above, a size of ten rules out any further level.
    EXPECT_EQ(g_levelManager->m_levels.size(), 10u);
    EXPECT_EQ(g_levelManager->m_currentName, "sc-bootscreen");

    // The profile the tools and tests apply leaves the engine as the launch did.
    const std::vector<std::string> launchPaths = paths;
    // Copied, like the paths, before the values are overwritten, so that the comparison at the end
    // is with the launch's state and not the current one.
    const eng::Size launchVisible = director->getOpenGLView()->getVisibleSize();
    // Each value is moved away from what the launch set; one left alone would pass below even if
    // apply never touched it.
    director->setContentScaleFactor(1.f);
    director->setAnimationInterval(1.0 / 60.0);
    UtilsGeneric::selectedResource.skeletonScale = 1.f;
    eng::FileUtils::getInstance()->setSearchPaths({"elsewhere"});
    director->getOpenGLView()->setDesignResolutionSize(320.f, 480.f, eng::ResolutionPolicy::SHOW_ALL);
    GameProfile::apply(director->getOpenGLView());
    EXPECT_EQ(std::bit_cast<uint32_t>(director->getContentScaleFactor()), 0x3FF86625u);
    EXPECT_EQ(UtilsGeneric::selectedResource.skeletonScale, 0.3125f);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 30.0);
    EXPECT_EQ(director->getOpenGLView()->getResolutionPolicy(), eng::ResolutionPolicy::FIXED_WIDTH);
    EXPECT_EQ(director->getOpenGLView()->getVisibleSize(), launchVisible);
    EXPECT_EQ(eng::FileUtils::getInstance()->getSearchPaths(), launchPaths);

    // The director is ended, given one more main loop while it still has its view, and only then
    // loses the view. The director outlives this test, so the next launch in the process must not
    // find the old view.
    director->end();
    director->mainLoop();
    director->setOpenGLView(nullptr);
}

// A host's start level is opened by the launch in place of the boot screen; a name of no level leaves
// the boot screen.
struct FirstLevelCase {
    // Passed to setFirstLevel before the launch; an empty string asks for no particular level.
    const char* firstLevel;
    // The level expected to be current after the launch, which is the boot screen when the name is
    // empty or unknown.
    const char* opened;
};

class GameAppFirstLevel : public testing::TestWithParam<FirstLevelCase> {};

TEST_P(GameAppFirstLevel, TheLaunchOpensIt) {
    tovo::test::TempDir dir;
    eng::FileUtils::getInstance()->setWritablePath(dir.file("data"));
    eng::UserDefault::setFilePath(dir.file("data/UserDefault.json"));
    eng::GLView::setFactory([](const std::string& name, const eng::Rect&, float) -> eng::GLView* {
        return eng::HeadlessGLView::create(name, eng::Size(1080.f, 1920.f));
    });
    // Capturing starts before the launch, since the level change counted below happens inside it.
    eng::trace::Capture trace;

    GameApp app;
    app.setFirstLevel(GetParam().firstLevel);
    ASSERT_TRUE(app.applicationDidFinishLaunching());

    // Read together with the single change below: a requested level replaces the boot screen
    // outright and is not opened after it.
    EXPECT_EQ(g_levelManager->m_currentName, GetParam().opened);
    // Only that level was built.
    EXPECT_EQ(trace.ofKind("level.change").size(), 1u);

    eng::Director* director = eng::Director::getInstance();
    director->end();
    director->mainLoop();
    director->setOpenGLView(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Levels, GameAppFirstLevel,
                         testing::Values(FirstLevelCase{"sc-00-selector", "sc-00-selector"},
                                         FirstLevelCase{"sc-01-cat", "sc-01-cat"},
                                         FirstLevelCase{"", "sc-bootscreen"},
                                         FirstLevelCase{"no-such-level", "sc-bootscreen"}),
                         [](const testing::TestParamInfo<FirstLevelCase>& param) {
                             // GoogleTest wants non-empty case names made of letters, digits and
                             // underscores, so the empty level becomes "none" and "sc-01-cat"
                             // becomes "sc_01_cat".
                             std::string name = *param.param.firstLevel ? param.param.firstLevel : "none";
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
