// The browser's host: runs an application object in a page. The browser drives the frames (its
// animation frames, paced to the app's interval), the canvas is the view, the user's data lives in the
// page's persistent store (mounted and loaded by the page before main runs), and the page's script
// tells the host of the first tap, the history's Back and the page's visibility. No Java part runs in a
// page: the bridge finds no VM.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Application.h"

namespace eng::web {

struct WebApp {
    // Builds the application object (once, after the host's set-up).
    std::function<std::unique_ptr<Application>()> makeApp;
    // Shows the named screen right after launch (the page's "?start=LEVEL", for benchmarks: the frames
    // then run without waiting for a tap); false when the app has none of that name. Unset: ignored.
    std::function<bool(const std::string& name)> start;
};

// Where the page keeps the user's data (a persistent store) and the resource pack (its files written by
// the page: those the game launches with before main, the voice lines as they arrive).
inline constexpr const char* kDataDir = "/data";
inline constexpr const char* kPackDir = "/pack";

// Prepares the services, launches the app and hands the frames to the browser; returns at once (the
// page keeps the app running). 0, or 1 when launching failed. Main thread.
int runInBrowser(const WebApp& app);

}  // namespace eng::web
