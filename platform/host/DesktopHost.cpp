// The desktop host's set-up, frame loop and scripted sessions.
#include "host/DesktopHost.h"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/render/GLFrameRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/window/SDLGLView.h"
#include "engine/services/Device.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "host/ContactSheet.h"
#include "host/DataDir.h"
#include "host/HostOptions.h"
#include "host/JavaStart.h"
#include "host/MemoryProbe.h"
#include "host/Monkey.h"
#include "host/RunReport.h"
#include "host/SceneQuery.h"
#include "host/SessionScript.h"
#include "host/WindowControls.h"
#include "hss/DirectorHook.h"
#include "hss/backends/Output.h"
#include "java/JavaRuntime.h"

namespace eng::host {
namespace {

// The random numbers' seed of virtual-time runs without --seed.
constexpr unsigned kVirtualTimeSeed = 20240901;

// The app's trips to the background and back, from whichever source (script, keys, the window being
// minimised), each passed on once.
class Lifecycle {
public:
    explicit Lifecycle(Application& app) : m_app(app) {}

    void background() {
        if (m_inBackground) return;
        m_inBackground = true;
        trace::Event("app.background");
        Director::getInstance()->getEventDispatcher()->cancelAllTouches();
        m_app.applicationDidEnterBackground();
        UserDefault::getInstance()->flush();
    }
    void foreground() {
        if (!m_inBackground) return;
        m_inBackground = false;
        trace::Event("app.foreground");
        m_app.applicationWillEnterForeground();
    }

private:
    Application& m_app;
    bool m_inBackground = false;
};

// Plays a scripted session against the running app, one frame at a time.
class SessionRunner {
public:
    SessionRunner(Lifecycle& lifecycle, std::vector<ScriptCommand> commands, std::string outDir)
        : m_lifecycle(lifecycle), m_commands(std::move(commands)), m_outDir(std::move(outDir)) {}

    // Performs every command due at session time `now`, then the random play if one runs; answers false
    // once a quit came.
    bool step(double now) {
        while (m_next < m_commands.size() && m_commands[m_next].at <= now + 1e-9) {
            if (!perform(m_commands[m_next++], now)) return false;
        }
        if (m_monkey) {
            if (const std::optional<MonkeyAction> action = m_monkey->poll(now, visibleScene())) play(*action);
        }
        return true;
    }

    bool screenshot(const std::string& name) {
        const std::string path = (std::filesystem::path(m_outDir) / (name + ".png")).string();
        const bool ok = screenshot::saveFrame(path);
        trace::Event("screenshot").add("file", path).add("ok", ok);
        if (ok) ++m_screenshots;
        return ok;
    }

    int screenshots() const { return m_screenshots; }

private:
    static void tap(Vec2 point) {
        EventDispatcher* events = Director::getInstance()->getEventDispatcher();
        events->dispatchTouchesBegan(SDLInput::kMouseTouchId, point);
        events->dispatchTouchesEnded(SDLInput::kMouseTouchId, point);
    }

    // A named target: tapped where it is, or one trace line saying it is not on screen.
    static void tapNamed(const ScriptCommand& c) {
        const bool node = c.kind == ScriptCommand::Kind::TapNode;
        Node* scene = visibleScene();
        const std::optional<Vec2> point =
            node ? findNodePoint(scene, c.argument, c.x, c.y, c.tag) : findAreaPoint(scene, c.argument);
        const char* verb = node ? "tap-node" : "tap-area";
        if (!point) {
            trace::Event("input.miss").add("command", verb).add("name", c.argument);
            engineLog("host: script line %d: %s %s hit nothing on screen", c.line, verb, c.argument.c_str());
            return;
        }
        trace::Event("input.tap")
            .add("x", point->x)
            .add("y", point->y)
            .add(node ? "node" : "area", c.argument);
        tap(*point);
    }

    void play(const MonkeyAction& action) {
        switch (action.kind) {
            case MonkeyAction::Kind::Tap: {
                trace::Event event("input.tap");
                event.add("x", action.point.x).add("y", action.point.y).add("monkey", true);
                if (!action.target.empty()) event.add(action.area ? "area" : "node", action.target);
                tap(action.point);
                break;
            }
            case MonkeyAction::Kind::Back:
                pressBack("back");
                break;
            case MonkeyAction::Kind::Background:
                m_lifecycle.background();
                break;
            case MonkeyAction::Kind::Foreground:
                m_lifecycle.foreground();
                break;
        }
    }

    static void pressBack(const std::string& name) {
        EventDispatcher* events = Director::getInstance()->getEventDispatcher();
        trace::Event("input.key").add("key", name);
        events->dispatchKeyEvent(EventKeyboard::KeyCode::KEY_BACK, true);
        events->dispatchKeyEvent(EventKeyboard::KeyCode::KEY_BACK, false);
    }

    bool perform(const ScriptCommand& c, double now) {
        switch (c.kind) {
            case ScriptCommand::Kind::Tap:
                trace::Event("input.tap").add("x", c.x).add("y", c.y);
                tap({c.x, c.y});
                break;
            case ScriptCommand::Kind::TapNode:
            case ScriptCommand::Kind::TapArea:
                tapNamed(c);
                break;
            case ScriptCommand::Kind::Key:
                pressBack(c.argument);
                break;
            case ScriptCommand::Kind::Background:
                m_lifecycle.background();
                break;
            case ScriptCommand::Kind::Foreground:
                m_lifecycle.foreground();
                break;
            case ScriptCommand::Kind::Screenshot:
                screenshot(c.argument);
                break;
            case ScriptCommand::Kind::Monkey:
                m_monkey.emplace(c.seed, now, c.seconds, c.argument);
                break;
            case ScriptCommand::Kind::Memory: {
                const MemoryUse use = measureMemory();
                trace::Event("memory")
                    .add("heap_bytes", static_cast<int64_t>(use.heapBytes))
                    .add("resident_kb", static_cast<int64_t>(use.residentKb));
                break;
            }
            case ScriptCommand::Kind::Quit:
                return false;
        }
        return true;
    }

    Lifecycle& m_lifecycle;
    std::vector<ScriptCommand> m_commands;
    size_t m_next = 0;
    std::string m_outDir;
    int m_screenshots = 0;
    std::optional<Monkey> m_monkey;
};

std::optional<std::vector<ScriptCommand>> loadScript(const std::string& file) {
    if (file.empty()) return std::vector<ScriptCommand>{};
    // The script is the tester's file, named from the working directory, not a resource.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    if (!in || text.empty()) {
        std::fprintf(stderr, "tovosport: cannot read the script %s\n", file.c_str());
        return std::nullopt;
    }
    Result<std::vector<ScriptCommand>> commands = parseSessionScript(text);
    if (!commands) {
        std::fprintf(stderr, "tovosport: %s: %s\n", file.c_str(), commands.error().c_str());
        return std::nullopt;
    }
    return std::move(*commands);
}

void wireWindowEvents(Lifecycle& lifecycle) {
    auto* view = dynamic_cast<SDLGLView*>(Director::getInstance()->getOpenGLView());
    if (view == nullptr) return;
    view->getInput().setCallbacks({
        [&lifecycle] { lifecycle.background(); },
        [&lifecycle] { lifecycle.foreground(); },
        [] { Director::getInstance()->end(); },
    });
}

// One trace line with the frame and the design area the app laid itself out in.
void traceView() {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view == nullptr) return;
    const Size frame = view->getFrameSize(), visible = view->getVisibleSize();
    trace::Event("view")
        .add("frame_w", frame.width)
        .add("frame_h", frame.height)
        .add("design_w", visible.width)
        .add("design_h", visible.height)
        .add("zoom", view->getFrameZoomFactor());
}

// The language the game sees as the device's: the locale environment it reads.
void setDeviceLanguage(const std::string& language) {
    if (language.empty()) return;
    const std::string locale = language == "ru" ? "ru_RU.UTF-8" : "en_US.UTF-8";
    setenv("LC_ALL", locale.c_str(), 1);
}

void printHeadlessReport(const std::string& outDir, const std::string& traceFile, double seconds,
                         uint64_t frames) {
    const RunReport report = readRunReport(traceFile);
    std::printf("tovosport: headless session of %.1f s in virtual time, %llu frames, %zu screenshots in %s\n",
                seconds, static_cast<unsigned long long>(frames), report.stops.size(), outDir.c_str());
    std::printf("  trace %s\n", traceFile.c_str());
    const std::filesystem::path audioFile = std::filesystem::path(outDir) / "audio.wav";
    std::error_code ec;
    if (std::filesystem::exists(audioFile, ec)) std::printf("  audio %s\n", audioFile.string().c_str());
    if (!report.stops.empty()) {
        const std::string sheet = (std::filesystem::path(outDir) / "contact-sheet.png").string();
        if (writeContactSheet(report.stops, sheet)) std::printf("  contact sheet %s\n", sheet.c_str());
    }
    printRunSummary(report, stdout);
}

}  // namespace

int runDesktop(int argc, char** argv, const HostedApp& hosted) {
#ifdef __GLIBC__
    // Decoded pictures are large and short-lived (freed once uploaded, or when their level is gone):
    // each gets a mapping of its own that goes back to the system when freed. Left to itself the
    // allocator raises this threshold after the first such free and keeps later pictures in its heap.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    const Result<HostOptions> parsed = parseHostOptions(argc, argv);
    if (!parsed) {
        std::fprintf(stderr, "tovosport: %s\n%s", parsed.error().c_str(), hostUsage(argv[0]).c_str());
        return 2;
    }
    HostOptions options = *parsed;
    if (options.showHelp) {
        std::fputs(hostUsage(argv[0]).c_str(), stdout);
        return 0;
    }
    if (!options.startLevel.empty() && !hosted.start) {
        std::fprintf(stderr, "tovosport: --start is not supported by this app\n");
        return 2;
    }

    // A scripted session runs in virtual time, so its times and screenshots are exact; without
    // --windowed it is headless.
    const bool scripted = !options.scriptFile.empty();
    const bool headless =
        options.display == HostOptions::Display::Headless ||
        (options.display == HostOptions::Display::Auto && (scripted || !SDLGLView::isDisplayAvailable()));
    if (!scripted && headless && !options.tourFile.empty()) {
        // The tour is the same every time: it starts from a first run, and the links it opens are only
        // recorded in the trace.
        options.scriptFile = options.tourFile;
        setenv("TOVO_URL_OPENER", "none", 0);
        if (options.dataDir.empty()) {
            options.dataDir = (std::filesystem::path(options.outDir) / "tour-data").string();
            std::error_code ec;
            std::filesystem::remove_all(options.dataDir, ec);
        }
    }
    const bool virtualTime = headless || !options.scriptFile.empty();
    setDeviceLanguage(options.language);
    if (options.seed || virtualTime) setRandomSeed(options.seed.value_or(kVirtualTimeSeed));
    const DataDir dataDir(options.dataDir);
    if (!options.settingsFile.empty()) UserDefault::setFilePath(options.settingsFile);
    if (!options.resourceRoot.empty()) FileUtils::getInstance()->setResourceRoot(options.resourceRoot);

    if (virtualTime) {
        std::error_code ec;
        std::filesystem::create_directories(options.outDir, ec);
        if (ec || !std::filesystem::is_directory(options.outDir, ec)) {
            std::fprintf(stderr, "tovosport: cannot create the output folder %s: %s\n",
                         options.outDir.c_str(), ec ? ec.message().c_str() : "not a folder");
            return 2;
        }
    }
    const std::string traceFile =
        !options.traceFile.empty()
            ? options.traceFile
            : (virtualTime ? (std::filesystem::path(options.outDir) / "trace.jsonl").string() : "");
    if (!traceFile.empty() && !trace::openFile(traceFile)) {
        std::fprintf(stderr, "tovosport: cannot write the trace to %s\n", traceFile.c_str());
        return 2;
    }

    const auto script = loadScript(options.scriptFile);
    if (!script) {
        trace::closeFile();
        return 2;
    }
    // Without --seconds the session lasts until the script's last command; with it, later commands
    // are dropped, and said so.
    double sessionSeconds = options.seconds;
    if (!script->empty() && script->back().at > sessionSeconds) {
        if (options.secondsGiven) {
            const auto late = std::count_if(script->begin(), script->end(),
                                            [&](const ScriptCommand& c) { return c.at > options.seconds; });
            std::fprintf(stderr, "tovosport: %ld script command(s) after --seconds %g will not run\n",
                         static_cast<long>(late), options.seconds);
        } else {
            sessionSeconds = script->back().at;
        }
    }

    // The VM comes up on its own thread while the app makes its window; the view factory waits for it.
    JavaStart javaStart(dataDir.path());
    Director* director = Director::getInstance();
    const Size frame{static_cast<float>(options.width), static_cast<float>(options.height)};
    if (headless) {
        hss::OutputSettings audio;
        audio.kind = hss::OutputKind::Capture;
        audio.capturePath = (std::filesystem::path(options.outDir) / "audio.wav").string();
        hss::setOutputOverride(audio);
        director->setDrawEveryFrame(false);
        GLView::setFactory([frame, &javaStart](const std::string& name, const Rect&, float) -> GLView* {
            GLView* view = SDLGLView::createHeadless(name, frame);
            javaStart.wait();
            return view;
        });
    } else {
        director->setDrawEveryFrame(true);
        installFittedWindowFactory(frame, [&javaStart] { javaStart.wait(); });
    }
    director->setClockMode(virtualTime ? ClockMode::Virtual : ClockMode::Real);
    GLFrameRenderer::install();

    std::unique_ptr<Application> app = hosted.makeApp();
    app->initGLContextAttrs();
    const bool launched = app->applicationDidFinishLaunching();
    javaStart.wait();
    if (!launched) {
        engineLog("host: launching failed");
        trace::closeFile();
        return 1;
    }
    traceView();
    // Ends a run that cannot go on, tearing the app down in the usual order.
    const auto stopEarly = [director](int status) {
        director->end();
        director->mainLoop();
        director->setOpenGLView(nullptr);
        SDL_Quit();
        trace::closeFile();
        java::stopVM();
        return status;
    };
    auto* sdlView = dynamic_cast<SDLGLView*>(director->getOpenGLView());
    if (!headless && (sdlView == nullptr || sdlView->isHeadless())) {
        // A real-time run without a window would never end.
        std::fprintf(stderr, "tovosport: no window could be opened on this display; try --headless\n");
        return stopEarly(2);
    }
    if (!options.startLevel.empty() && !hosted.start(options.startLevel)) {
        std::fprintf(stderr,
                     "tovosport: --start %s: no level of that name is registered, or it could not be built\n",
                     options.startLevel.c_str());
        return stopEarly(2);
    }
    Lifecycle lifecycle(*app);
    wireWindowEvents(lifecycle);
    WindowControls controls(
        {[&lifecycle] { lifecycle.background(); }, [&lifecycle] { lifecycle.foreground(); }});
    if (headless) hss::attachCaptureToDirector();

    SessionRunner session(lifecycle, *script, options.outDir);
    const double interval = director->getAnimationInterval();
    double sessionTime = 0.0;
    bool sessionEnded = false;
    uint64_t frames = 0;
    if (hosted.afterFirstFrame) director->requestDraw();
    for (;;) {
        GLView* view = director->getOpenGLView();
        if (view && view->windowShouldClose()) break;
        if (director->isEnded()) {
            // The app ended itself during a frame: keep its last picture too.
            if (virtualTime && !sessionEnded) session.screenshot("final");
            director->mainLoop();  // tears the running scene down
            break;
        }
        if (virtualTime) {
            const bool goOn = session.step(sessionTime);
            // A scripted key may have ended the app: its picture is taken before the scene goes.
            if (!goOn || director->isEnded() || sessionTime + 1e-9 >= sessionSeconds) {
                sessionEnded = true;
                session.screenshot("final");
                director->end();
                continue;
            }
            sessionTime += interval;
        }
        director->mainLoop();
        controls.apply();
        if (frames++ == 0 && hosted.afterFirstFrame) hosted.afterFirstFrame();
    }

    // Release the window (and SDL's video) before the VM goes, so nothing outlives its library.
    director->setOpenGLView(nullptr);
    SDL_Quit();
    UserDefault::getInstance()->flush();
    trace::Event("app.exit").add("frames", static_cast<int64_t>(frames));
    trace::closeFile();
    java::stopVM();
    if (virtualTime) printHeadlessReport(options.outDir, traceFile, sessionTime, frames);
    return 0;
}

}  // namespace eng::host
