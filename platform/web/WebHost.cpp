// The browser's host: services, view and audio set-up, the frame callback the browser calls, and the
// functions the page's script calls.
#include "web/WebHost.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scene.h"
#include "engine/render/GLFrameRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/render/window/SDLGLView.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "engine/ui/LayoutPass.h"
#include "hss/backends/SdlOutput.h"
#include "web/WebStore.h"

namespace eng::web {
namespace {

// What the frame callback and the page's calls work on; lives as long as the page.
struct Host {
    std::unique_ptr<Application> app;
    bool started = false;  // the first tap came: frames run and sound plays
    bool firstFrameDrawn = false;
    bool soundOpened = false;  // the sound device was let open (openSound)
    bool inBackground = false;
    double lastFrame = -1.0;  // emscripten_get_now() of the last frame run, ms
    bool resized = false;     // the canvas changed size since the last frame
};

Host* g_host = nullptr;

// The sound device is held from the launch until the first tap (or, with no tap to wait for, the frame
// after the first): making the audio context costs tens of milliseconds that the first frame should not
// wait for, and within the tap's gesture the browser lets it play at once.
void openSound() {
    if (g_host->soundOpened) return;
    g_host->soundOpened = true;
    hss::SdlOutput::releaseOpening();
}

void enterBackground() {
    if (g_host == nullptr || g_host->inBackground) return;
    g_host->inBackground = true;
    trace::Event("app.background");
    Director::getInstance()->getEventDispatcher()->cancelAllTouches();
    g_host->app->applicationDidEnterBackground();
    UserDefault::getInstance()->flush();
}

void enterForeground() {
    if (g_host == nullptr || !g_host->inBackground) return;
    g_host->inBackground = false;
    trace::Event("app.foreground");
    g_host->app->applicationWillEnterForeground();
}

// SDL resizes the canvas's drawing buffer with the page (a resizable window) before it queues the event;
// noted here, followed at the next frame.
int watchResize(void*, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        g_host->resized = true;
    return 1;
}

void wireViewEvents() {
    auto* view = dynamic_cast<SDLGLView*>(Director::getInstance()->getOpenGLView());
    if (view == nullptr) return;
    // The page's visibility comes straight from the page's script (tovo_web_visibility): a hidden page
    // gets no animation frames, so SDL's own window events would arrive only once it is shown again. A
    // page is never closed by the app: closing the tab ends it, and the last flush is already stored.
    view->getInput().setCallbacks({nullptr, nullptr, [] {}});
    SDL_AddEventWatch(watchResize, nullptr);
}

// The frame follows the canvas's new drawing buffer: the design area keeps its 640-unit width (the
// resolution policy), its visible height follows the new aspect, and the running scene is laid out
// again over it. The input already maps the page's coordinates through the new window size.
void followCanvasSize() {
    Director* director = Director::getInstance();
    auto* view = dynamic_cast<SDLGLView*>(director->getOpenGLView());
    if (view == nullptr) return;
    const Size drawable = view->getDrawableSize();
    if (!(drawable.width >= 1.f && drawable.height >= 1.f) || drawable == view->getFrameSize()) return;
    const Size before = director->getVisibleSize();
    view->setFrameSize(drawable.width, drawable.height);
    const Size after = director->getVisibleSize();
    engineLog("web: the canvas is %.0fx%.0f, the visible area %.0fx%.0f", drawable.width, drawable.height,
              after.width, after.height);
    ui::followVisibleSize(director->getRunningScene(), before, after);
}

// Called by the browser at its animation frames (60 a second or more): runs the app's frames at the
// app's own interval. Until the first tap only the first frame is drawn, under the page's "tap to start".
void frame() {
    Director* director = Director::getInstance();
    // Launched by "?start", with no tap to wait for: the sound device opens at the frame after the first.
    if (g_host->started && g_host->firstFrameDrawn) openSound();
    if (g_host->resized) {
        g_host->resized = false;
        followCanvasSize();
        // Until the first tap the app stands still: its one frame is drawn again at the new size.
        if (!g_host->started && g_host->firstFrameDrawn) director->drawScene();
    }
    if (g_host->started || !g_host->firstFrameDrawn) {
        const double now = emscripten_get_now();
        // A frame is due one interval after the last, less a little for the animation frames' jitter.
        const double dueMs = director->getAnimationInterval() * 1000.0 - 4.0;
        if (g_host->lastFrame >= 0.0 && now - g_host->lastFrame < dueMs) return;
        g_host->lastFrame = now;
        director->mainLoop();
        // A page may be closed or reloaded at any moment, with no time left to write: whatever the
        // frame set is written (and copied to the store) at its end, not only at background.
        UserDefault::getInstance()->flush();
    }
    if (!g_host->firstFrameDrawn) {
        g_host->firstFrameDrawn = true;
        trace::Event("web.first_frame");
        EM_ASM({
            if (Module.onFirstFrame) Module.onFirstFrame();
        });
    }
}

// The pictures the launch's levels build (the page's list, from the pack's index) are decoded on
// background threads while the GL context is made and the engine set up.
void prefetchLaunchPictures() {
    // A worker of the thread pool handles its messages in order, so a thread started while the worker is
    // still loading the module runs as soon as it has. The runtime would post the start only once the
    // worker's "loaded" has reached the main thread, which is busy launching until the first frame is
    // drawn: the pool's workers, whose loading began before main, are taken as loaded now. (A worker not
    // yet that far along still needs the main thread to start: then main decodes what the launch asks for
    // and the workers the rest, after the first frame.)
    EM_ASM({
        if (Module.PThread)
            for (const worker of Module.PThread.unusedWorkers) worker.loaded = true;
    });
    const std::string list = emscripten_run_script_string("(Module.tovoLaunchPictures || []).join('\\n')");
    std::vector<std::string> pictures;
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find('\n', at), list.size());
        if (end > at) pictures.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    TextureCache::getInstance()->prefetch(pictures);
}

}  // namespace

int runInBrowser(const WebApp& webApp) {
    // The page's locale is the device's language.
    const char* language = emscripten_run_script_string(
        "(navigator.language || 'en').slice(0, 2).toLowerCase() === 'ru' ? 'ru_RU.UTF-8' : 'en_US.UTF-8'");
    setenv("LC_ALL", language, 1);
    // Trace lines go to the page's script, which keeps them for tests and writes them to the console.
    if (!trace::openFile("/dev/stdout")) engineLog("web: no trace");
    FileUtils::getInstance()->setResourceRoot(kPackDir);
    prefetchLaunchPictures();
    UserDefault::setFilePath(std::string(kDataDir) + "/UserDefault.json");
    installStoreSync();

    Director* director = Director::getInstance();
    director->setDrawEveryFrame(true);
    director->setClockMode(ClockMode::Real);
    director->setPacesFrames(false);
    SDLGLView::installFactory();
    GLFrameRenderer::install();

    hss::SdlOutput::holdOpening();  // until openSound()
    g_host = new Host();
    g_host->app = webApp.makeApp();
    g_host->app->initGLContextAttrs();
    if (!g_host->app->applicationDidFinishLaunching()) {
        engineLog("web: launching failed");
        return 1;
    }
    wireViewEvents();
    const std::string startLevel = emscripten_run_script_string("Module.tovoStartLevel || ''");
    if (!startLevel.empty()) {
        if (webApp.start && webApp.start(startLevel)) {
            g_host->started = true;
        } else {
            engineLog("web: no level \"%s\" to start with", startLevel.c_str());
        }
    }
    emscripten_set_main_loop(frame, 0, false);
    // The first frame is drawn now rather than at the next animation frame, so that the browser shows
    // it at that one.
    frame();
    return 0;
}

}  // namespace eng::web

// The page's calls. The first tap: the frames and the sound start (the audio context is made in the tap's
// gesture; the page resumes it there too).
extern "C" EMSCRIPTEN_KEEPALIVE void tovo_web_start() {
    if (eng::web::g_host == nullptr || eng::web::g_host->started) return;
    eng::web::g_host->started = true;
    eng::web::openSound();
    eng::trace::Event("web.start");
}

// The history's Back: the device's back key, pressed and released.
extern "C" EMSCRIPTEN_KEEPALIVE void tovo_web_back() {
    if (eng::web::g_host == nullptr || !eng::web::g_host->started) return;
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    events->dispatchKeyEvent(eng::EventKeyboard::KeyCode::KEY_BACK, true);
    events->dispatchKeyEvent(eng::EventKeyboard::KeyCode::KEY_BACK, false);
}

// The page was hidden (0) or shown again (1): the app's background and foreground.
extern "C" EMSCRIPTEN_KEEPALIVE void tovo_web_visibility(int visible) {
    if (visible != 0) {
        eng::web::enterForeground();
    } else {
        eng::web::enterBackground();
    }
}
