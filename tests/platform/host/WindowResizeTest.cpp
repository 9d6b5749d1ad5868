// A real window on an X server of the test's own: a resize keeps the frame's aspect, and the frame follows
// the window so that the fixed-width design area keeps its visible size.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "tests/platform/host/XServer.h"
#include "engine/core/Director.h"
#include "engine/render/window/SDLGLView.h"
#include "host/WindowControls.h"

// Leak-checker suppressions of this test binary (read only by sanitizer builds): SDL's X11 video brings up
// D-Bus, whose library keeps a one-time allocation; the dynamic loader grows its scope list for Mesa.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:add_to_global_resize\n";
}

namespace {

TEST(WindowControls, AResizedWindowKeepsTheFramesAspectAndTheDesignArea) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    tovo::test::XServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const char* before = std::getenv("DISPLAY");
    const std::optional<std::string> savedDisplay =
        before ? std::optional<std::string>(before) : std::nullopt;
    setenv("DISPLAY", server.display().c_str(), 1);

    eng::SDLGLView* view = eng::SDLGLView::createWindowed("resize", eng::Rect{0.f, 0.f, 640.f, 1136.f}, 0.5f);
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->isHeadless());
    view->setDesignResolutionSize(640.f, 1136.f, eng::ResolutionPolicy::FIXED_WIDTH);
    eng::Director::getInstance()->setOpenGLView(view);
    {
        eng::host::WindowControls controls({});
        // The player drags the window wider and much taller.
        SDL_SetWindowSize(view->getWindow(), 400, 900);
        bool resized = false;
        for (int i = 0; i < 50 && !resized; ++i) {
            SDL_Event event;
            // Waits for the server's answer to the resize (at most 5 s in all).
            if (SDL_WaitEventTimeout(&event, 100) == 1 && event.type == SDL_WINDOWEVENT &&
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                resized = true;
        }
        ASSERT_TRUE(resized) << "the X server never answered the resize";
        controls.apply();

        int width = 0, height = 0;
        SDL_GetWindowSize(view->getWindow(), &width, &height);
        EXPECT_EQ(width, 400);
        EXPECT_EQ(height, 710) << "the height follows the width at 640:1136";
        // At the window's zoom of 0.5 the frame is twice the window; the design area stays 640 by 1136.
        EXPECT_FLOAT_EQ(view->getFrameSize().width, 800.f);
        EXPECT_FLOAT_EQ(view->getFrameSize().height, 1420.f);
        EXPECT_FLOAT_EQ(view->getVisibleSize().width, 640.f);
        EXPECT_NEAR(view->getVisibleSize().height, 1136.f, 1.f);
    }
    eng::Director::getInstance()->setOpenGLView(nullptr);
    if (savedDisplay)
        setenv("DISPLAY", savedDisplay->c_str(), 1);
    else
        unsetenv("DISPLAY");
}

}  // namespace
