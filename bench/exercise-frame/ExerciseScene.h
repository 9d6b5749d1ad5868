// What the exercise-scene benchmarks share: a headless director set up as the launch sets it up (design
// size, content scale, skeleton scale, search paths over the generated resource pack), a fresh settings
// file with today's house ads already shown, and English voice lines.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/GameProfile.h"
#include "Classes/HouseAds.h"
#include "Classes/LocaManager.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/render/window/SDLGLView.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "helpers/svh-utils/SettingsManager.h"

namespace tovo::bench {

// False (with a line on stderr) when there is no GL context or no resource pack.
inline bool setUpExerciseScene(const char* benchName) {
    ::setenv("LP_NUM_THREADS", "2", 0);
    ::setenv("TOVO_AUDIO", "null", 0);
    const std::filesystem::path pack = TOVO_PACK_DIR;
    if (!std::filesystem::exists(pack / "res/sc-01-cat.csb")) {
        std::fprintf(stderr, "%s: no resource pack at %s\n", benchName, pack.c_str());
        return false;
    }
    eng::SDLGLView* view = eng::SDLGLView::createHeadless(
        benchName, eng::Size(GameProfile::kDesignWidth, GameProfile::kDesignHeight));
    if (!view) {
        std::fprintf(stderr, "%s: no headless GL context\n", benchName);
        return false;
    }
    eng::Director* director = eng::Director::getInstance();
    director->setClockMode(eng::ClockMode::Virtual);
    director->setOpenGLView(view);
    GameProfile::apply(view);
    eng::FileUtils::getInstance()->setResourceRoot(pack.string());
    const std::filesystem::path settings =
        std::filesystem::temp_directory_path() / (std::string(benchName) + "-settings.json");
    std::filesystem::remove(settings);
    eng::UserDefault::setFilePath(settings.string());
    LocaManager::getInstance()->setLangCode("en", "");
    SettingsManager::getInstance()->setInt("firstAdsDate", getAdsDayStamp());
    SettingsManager::getInstance()->setInt("endAdsDate", getAdsDayStamp());
    return true;
}

}  // namespace tovo::bench
