// The launch sequence and the app's lifecycle.
#include "Classes/GameApp.h"

#include "Classes/GameProfile.h"
#include "Classes/LocaManager.h"
#include "Classes/ScAbout.h"
#include "Classes/ScIntro.h"
#include "Classes/SelectorLevel.h"
#include "Classes/SportLevel.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/services/Analytics.h"
#include "engine/services/FileUtils.h"
#include "helpers/DataProvider/DataProvider.h"
#include "helpers/LevelManager/LevelManager.h"
#include "helpers/platform/android/jni/JavaCallManager.h"
#include "helpers/platform/android/jni/NotificationHelper.h"
#include "helpers/sound/SoundFX_HSS.h"
#include "helpers/svh-utils/SettingsManager.h"
#include "helpers/svh-utils/UtilsGeneric.h"

namespace {

// Every level of the game, by name, in the order they are registered.
struct LevelEntry {
    const char* name;
    LevelFactory factory;
};

// The seven weekday names share SportLevel's factory. The factories are handed over uncalled, so
// this loop builds no level itself.
void registerLevels(LevelMgr& levels) {
    const LevelEntry entries[] = {
        {"sc-bootscreen", &ScIntro::createLevel},   {"sc-00-selector", &SelectorLevel::createLevel},
        {"sc-about", &ScAbout::createLevel},        {"sc-01-cat", &SportLevel::createLevel},
        {"sc-02-rabbit", &SportLevel::createLevel}, {"sc-03-fox", &SportLevel::createLevel},
        {"sc-04-koala", &SportLevel::createLevel},  {"sc-05-panda", &SportLevel::createLevel},
        {"sc-06-dog", &SportLevel::createLevel},    {"sc-07-tiger", &SportLevel::createLevel},
    };
    for (const LevelEntry& entry : entries) levels.addLevelWithName(entry.factory, entry.name);
}

}  // namespace

void GameApp::initGLContextAttrs() {
    eng::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    eng::GLView::setGLContextAttrs(attrs);
}

bool GameApp::applicationDidFinishLaunching() {
    // The singletons, each created only when absent.
    if (!SettingsManager::ms_sharedInstance) SettingsManager::ms_sharedInstance = new SettingsManager();
    // The global is assigned even when the instance existed already, so both names lead to the
    // same object. The other two singletons follow the same pattern.
    g_settingsManager = SettingsManager::ms_sharedInstance;
    // Must follow the settings store: the constructor already picks the language in force from the
    // stored code.
    if (!LocaManager::ms_sharedInstance) LocaManager::ms_sharedInstance = new LocaManager();
    g_locaMgr = LocaManager::ms_sharedInstance;
    if (!DataProvider::ms_sharedInstance) DataProvider::ms_sharedInstance = new DataProvider();
    g_dataProvider = DataProvider::ms_sharedInstance;

    // First run: sound, music and vibration on.
    if (!g_settingsManager->isDefaultsSet()) {
        // The guard keeps these writes to the time before the defaults are marked as set, so that
        // a later launch does not overwrite what the player chose.
        g_settingsManager->setBool("soundEnabled", true);
        g_settingsManager->setBool("musicEnabled", true);
        g_settingsManager->setBool("vibroEnabled", true);
        g_settingsManager->onDefaultsSet();
    }

    eng::Director* director = eng::Director::getInstance();
    // A view that is already in place, such as one set up by a host, is kept; a window is created
    // only when there is none.
    if (director->getOpenGLView() == nullptr) {
        eng::GLView* view = eng::GLView::createWithRect(
            "tovosport", eng::Rect{0.f, 0.f, GameProfile::kDesignWidth, GameProfile::kDesignHeight}, 1.0f);
        director->setOpenGLView(view);
    }
    // Read back from the director so that the code below serves both cases, the existing view and
    // the new one. It may still be null, hence the checks that follow.
    eng::GLView* view = director->getOpenGLView();

    eng::AnalyticsClient::googleAnalytics().initialize();
    eng::AnalyticsClient::flurry().initialize();
    eng::AnalyticsClient::flurry().startSession();

    // Without a view this is a default size. It only feeds the log line below.
    const eng::Size frameSize = view ? view->getFrameSize() : eng::Size{};
    director->setProjection2D();
    // Fixed width scales by the width alone: a 1080 × 1920 screen gets 1080 / 640 = 1.6875, which
    // leaves a visible height of 1920 / 1.6875, about 1138 units instead of 1136.
    if (view)
        view->setDesignResolutionSize(GameProfile::kDesignWidth, GameProfile::kDesignHeight,
                                      eng::ResolutionPolicy::FIXED_WIDTH);
    director->setDisplayStats(false);
    director->setAnimationInterval(GameProfile::kFrameInterval);
    // Must be set before the first level opens below, because skeletons are loaded at this scale.
    UtilsGeneric::selectedResource.skeletonScale = GameProfile::kSkeletonScale;
    director->setContentScaleFactor(GameProfile::kContentScaleFactor);
    const float contentScale = director->getContentScaleFactor();

    eng::FileUtils* files = eng::FileUtils::getInstance();
    // The order decides which file wins when two folders hold the same name, and the paths must be
    // in place before a level loads its files.
    for (const char* path : GameProfile::kSearchPaths) files->addSearchPath(path);

    eng::engineLog("Device frame size (%d, %d)", static_cast<int>(frameSize.width),
                   static_cast<int>(frameSize.height));
    eng::engineLog("Content scale factor: %2f1", static_cast<double>(contentScale));

    g_levelManager = LevelMgr::getInstance();
    // Registration comes before both the lookup in m_levels and changeLevel, which find levels by
    // these names.
    registerLevels(*g_levelManager);
    // The tests run from left to right: an empty or unregistered name never reaches changeLevel,
    // and a level that fails to build gives null. In each of these cases the flag is false and the
    // boot screen opens.
    const bool firstLevelOpened = !m_firstLevel.empty() && g_levelManager->m_levels.contains(m_firstLevel) &&
                                  g_levelManager->changeLevel(m_firstLevel) != nullptr;
    if (!firstLevelOpened) g_levelManager->changeLevel("sc-bootscreen");

    (new JavaCallManager())->m_verbose = true;
    ScheduleWeeklyReminders();
    return true;
}

void GameApp::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
    getSoundManager()->suspend();
}

// Mirrors applicationDidEnterBackground call for call, so a step added to one needs its
// counterpart in the other.
void GameApp::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    getSoundManager()->resume();
}
