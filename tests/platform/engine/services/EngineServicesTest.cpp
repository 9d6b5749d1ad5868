// The services' part of the engine's teardown: settings not yet written reach their file, and the
// search paths start over.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "tests/support/TempDir.h"

namespace {

TEST(EngineServices, ShutdownWritesPendingSettingsAndForgetsTheSearchPaths) {
    tovo::test::TempDir dir;
    const std::string path = dir.file("UserDefault.json");
    eng::UserDefault::setFilePath(path);
    eng::UserDefault::getInstance()->setIntegerForKey("startCounter", 7);
    eng::FileUtils::getInstance()->setSearchPaths({dir.path().string()});
    // Destroying the file part and asking for the instance again yields the paths a fresh one
    // starts with, the yardstick for the check after shutdown.
    const std::vector<std::string> defaults = [] {
        eng::Engine::destroy(eng::EnginePart::Files);
        return eng::FileUtils::getInstance()->getSearchPaths();
    }();
    // Set the custom path again, since the lambda has just discarded it and shutdown would
    // otherwise have nothing to forget.
    eng::FileUtils::getInstance()->setSearchPaths({dir.path().string()});

    eng::Engine::shutdown();

    EXPECT_FALSE(eng::Engine::isMade(eng::EnginePart::Settings));
    EXPECT_NE(tovo::test::TempDir::read(path).find("startCounter"), std::string::npos);
    EXPECT_EQ(eng::FileUtils::getInstance()->getSearchPaths(), defaults);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("startCounter"), 7);  // read back
    // Point the store at another file while the temporary directory still exists, as the setting
    // outlives this test.
    eng::UserDefault::setFilePath(dir.file("unused.json"));
}

}  // namespace
