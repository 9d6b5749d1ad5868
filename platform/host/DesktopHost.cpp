// The desktop host's run: the plan made of the command line, the view and the outputs, the frame loop
// and the teardown.
#include "host/DesktopHost.h"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <variant>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/core/Director.h"
#include "engine/render/GLFrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/window/SDLGLView.h"
#include "engine/services/Device.h"
#include "engine/services/FileUtils.h"
#include "engine/services/JavaVM.h"
#include "engine/services/UserDefault.h"
#include "host/ContactSheet.h"
#include "host/DataDir.h"
#include "host/HostOptions.h"
#include "host/JavaStart.h"
#include "host/RunReport.h"
#include "host/SessionRunner.h"
#include "host/SessionScript.h"
#include "host/SystemLog.h"
#include "host/WindowControls.h"
#include "hss/DirectorHook.h"
#include "hss/backends/Output.h"
#include "java/JavaRuntime.h"

namespace eng::host {
namespace {

// The random numbers' seed of virtual-time runs without --seed.
constexpr unsigned kVirtualTimeSeed = 20240901;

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

// The summary of a virtual-time session, shown in a window or headless.
void printSessionReport(bool headless, const std::string& outDir, const std::string& traceFile,
                        const std::string& logFile, double seconds, uint64_t frames) {
    const RunReport report = readRunReport(traceFile, trace::fileBytes());
    std::printf("tovosport: %s session of %.1f s in virtual time, %llu frames, %zu screenshots in %s\n",
                headless ? "headless" : "windowed", seconds, static_cast<unsigned long long>(frames),
                report.stops.size(), outDir.c_str());
    if (!logFile.empty()) std::printf("  log %s\n", logFile.c_str());
    std::printf("  trace %s\n", traceFile.c_str());
    if (!report.unreadable.empty())
        std::printf("  (no summary: the trace cannot be read back: %s)\n", report.unreadable.c_str());
    const std::filesystem::path audioFile = std::filesystem::path(outDir) / "audio.wav";
    std::error_code ec;
    if (std::filesystem::exists(audioFile, ec)) std::printf("  audio %s\n", audioFile.string().c_str());
    if (!report.stops.empty()) {
        const std::string sheet = (std::filesystem::path(outDir) / "contact-sheet.png").string();
        if (writeContactSheet(report.stops, sheet)) std::printf("  contact sheet %s\n", sheet.c_str());
    }
    printRunSummary(report, stdout);
}

// What the command line makes of a run, once its outputs are open and its script read.
struct RunPlan {
    HostOptions options;
    bool headless = false;
    bool virtualTime = false;
    std::string traceFile;
    std::string logFile;  // empty: the log goes to the console only
    std::vector<ScriptCommand> script;
    double seconds = 0.0;  // how long a virtual-time session lasts
};

// A run that cannot start: its exit status, its message already written.
struct NoRun {
    int status = 2;
};

// Why a path on the command line cannot serve (empty when all can): a folder named as the settings file
// (the store would move it aside and write a file in its place), or a resource root that is not a
// folder (the game would run to a black screen).
std::string unusablePath(const HostOptions& options) {
    std::error_code ec;
    if (!options.settingsFile.empty() && std::filesystem::is_directory(options.settingsFile, ec))
        return "--settings " + options.settingsFile + " is a folder, not a file";
    if (!options.resourceRoot.empty() && !std::filesystem::is_directory(options.resourceRoot, ec))
        return "--resources " + options.resourceRoot + " is not a folder";
    return {};
}

// Reads the command line: a headless run without a script plays the tour from a first run, and a
// scripted or headless run is in virtual time, so its times and screenshots are exact.
std::variant<RunPlan, NoRun> planRun(int argc, char** argv, const HostedApp& hosted) {
    const Result<HostOptions> parsed = parseHostOptions(argc, argv);
    if (!parsed) {
        std::fprintf(stderr, "tovosport: %s\n%s", parsed.error().c_str(), hostUsage(argv[0]).c_str());
        return NoRun{2};
    }
    RunPlan plan;
    HostOptions& options = plan.options;
    options = *parsed;
    if (options.showHelp) {
        std::fputs(hostUsage(argv[0]).c_str(), stdout);
        return NoRun{0};
    }
    if (const std::string problem = unusablePath(options); !problem.empty()) {
        std::fprintf(stderr, "tovosport: %s\n", problem.c_str());
        return NoRun{2};
    }
    if (!options.startLevel.empty() && !hosted.start) {
        std::fprintf(stderr, "tovosport: --start is not supported by this app\n");
        return NoRun{2};
    }
    const bool scripted = !options.scriptFile.empty();
    plan.headless =
        options.display == HostOptions::Display::Headless ||
        (options.display == HostOptions::Display::Auto && (scripted || !SDLGLView::isDisplayAvailable()));
    if (!scripted && plan.headless && !options.tourFile.empty()) {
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
    plan.virtualTime = plan.headless || !options.scriptFile.empty();
    return plan;
}

// The device's language, the random seed, the settings file and the resource root, as the options say.
void configureServices(const RunPlan& plan) {
    const HostOptions& options = plan.options;
    setDeviceLanguage(options.language);
    if (options.seed || plan.virtualTime) setRandomSeed(options.seed.value_or(kVirtualTimeSeed));
    if (!options.settingsFile.empty()) UserDefault::setFilePath(options.settingsFile);
    if (!options.resourceRoot.empty()) FileUtils::getInstance()->setResourceRoot(options.resourceRoot);
}

// Creates the output folder of a virtual-time run, opens the trace and reads the script; false (one line
// written) when one of them fails, with nothing left open.
bool openOutputs(RunPlan& plan) {
    const HostOptions& options = plan.options;
    if (plan.virtualTime) {
        std::error_code ec;
        std::filesystem::create_directories(options.outDir, ec);
        if (ec || !std::filesystem::is_directory(options.outDir, ec)) {
            std::fprintf(stderr, "tovosport: cannot create the output folder %s: %s\n",
                         options.outDir.c_str(), ec ? ec.message().c_str() : "not a folder");
            return false;
        }
    }
    plan.logFile = startSystemLog(systemLogPath(plan.virtualTime, options.outDir), options.verbose);
    plan.traceFile =
        !options.traceFile.empty()
            ? options.traceFile
            : (plan.virtualTime ? (std::filesystem::path(options.outDir) / "trace.jsonl").string() : "");
    if (!plan.traceFile.empty() && !trace::openFile(plan.traceFile)) {
        std::fprintf(stderr, "tovosport: cannot write the trace to %s\n", plan.traceFile.c_str());
        return false;
    }
    std::optional<std::vector<ScriptCommand>> script = loadScript(options.scriptFile);
    if (!script) {
        trace::closeFile();
        return false;
    }
    plan.script = std::move(*script);
    // Without --seconds the session lasts until the script's last command; with it, later commands
    // are dropped, and said so.
    plan.seconds = options.seconds;
    if (!plan.script.empty() && plan.script.back().at > plan.seconds) {
        if (options.secondsGiven) {
            const auto late = std::count_if(plan.script.begin(), plan.script.end(),
                                            [&](const ScriptCommand& c) { return c.at > options.seconds; });
            std::fprintf(stderr, "tovosport: %ld script command(s) after --seconds %g will not run\n",
                         static_cast<long>(late), options.seconds);
        } else {
            plan.seconds = plan.script.back().at;
        }
    }
    return true;
}

// The view the app will ask for (headless with captured audio, or a window fitted to the display), the
// clock and the renderer.
void installView(const RunPlan& plan) {
    Director* director = Director::getInstance();
    const Size frame{static_cast<float>(plan.options.width), static_cast<float>(plan.options.height)};
    if (plan.headless) {
        hss::OutputSettings audio;
        audio.kind = hss::OutputKind::Capture;
        audio.capturePath = (std::filesystem::path(plan.options.outDir) / "audio.wav").string();
        hss::setOutputOverride(audio);
        director->setDrawEveryFrame(false);
        GLView::setFactory([frame](const std::string& name, const Rect&, float) -> GLView* {
            return SDLGLView::createHeadless(name, frame);
        });
    } else {
        director->setDrawEveryFrame(true);
        installFittedWindowFactory(frame);
    }
    director->setClockMode(plan.virtualTime ? ClockMode::Virtual : ClockMode::Real);
    GLFrameRenderer::install();
}

// Why the launched app cannot run as asked (one line written), or 0.
int checkLaunched(const RunPlan& plan, const HostedApp& hosted) {
    auto* sdlView = dynamic_cast<SDLGLView*>(Director::getInstance()->getOpenGLView());
    if (!plan.headless && (sdlView == nullptr || sdlView->isHeadless())) {
        // A real-time run without a window would never end.
        std::fprintf(stderr, "tovosport: no window could be opened on this display; try --headless\n");
        return 2;
    }
    if (!plan.options.startLevel.empty() && !hosted.start(plan.options.startLevel)) {
        std::fprintf(stderr,
                     "tovosport: --start %s: no level of that name is registered, or it could not be built\n",
                     plan.options.startLevel.c_str());
        return 2;
    }
    return 0;
}

struct LoopEnd {
    double sessionTime = 0.0;
    uint64_t frames = 0;
};

// Runs frames until the app ends, its window closes, or (in virtual time) its script quits or its time is
// up; a virtual-time session's last picture is kept as "final".
LoopEnd runFrames(const RunPlan& plan, const HostedApp& hosted, SessionRunner& session,
                  WindowControls& controls) {
    Director* director = Director::getInstance();
    const double interval = director->getAnimationInterval();
    LoopEnd end;
    bool sessionEnded = false;
    if (hosted.afterFirstFrame) director->requestDraw();
    for (;;) {
        GLView* view = director->getOpenGLView();
        if (view && view->windowShouldClose()) break;
        if (director->isEnded()) {
            // The app ended itself during a frame: keep its last picture too.
            if (plan.virtualTime && !sessionEnded) session.screenshot("final");
            director->mainLoop();  // tears the running scene down
            break;
        }
        if (plan.virtualTime) {
            const bool goOn = session.step(end.sessionTime);
            // A scripted key may have ended the app: its picture is taken before the scene goes.
            if (!goOn || director->isEnded() || end.sessionTime + 1e-9 >= plan.seconds) {
                sessionEnded = true;
                session.screenshot("final");
                director->end();
                continue;
            }
            end.sessionTime += interval;
        }
        director->mainLoop();
        controls.apply();
        if (end.frames++ == 0 && hosted.afterFirstFrame) hosted.afterFirstFrame();
    }
    return end;
}

// Takes the run down in the one order that works, however it ended: the running scene (when it is still
// up), the window and SDL's video before the VM, so nothing outlives its library. A run that went its
// course (`framesRun`) flushes the settings and ends its trace with the app.exit line.
void tearDown(bool sceneRunning, std::optional<uint64_t> framesRun) {
    Director* director = Director::getInstance();
    if (sceneRunning) {
        director->end();
        director->mainLoop();
    }
    director->setOpenGLView(nullptr);
    SDL_Quit();
    JniHelper::awaitStart();  // a start still under way finishes before the VM is stopped
    if (framesRun) {
        UserDefault::getInstance()->flush();
        trace::Event("app.exit").add("frames", static_cast<int64_t>(*framesRun));
    }
    trace::closeFile();
    java::stopVM();
}

}  // namespace

int runDesktop(int argc, char** argv, const HostedApp& hosted) {
#ifdef __GLIBC__
    // Decoded pictures are large and short-lived (freed once uploaded, or when their level is gone):
    // each gets a mapping of its own that goes back to the system when freed. Left to itself the
    // allocator raises this threshold after the first such free and keeps later pictures in its heap.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    std::variant<RunPlan, NoRun> planned = planRun(argc, argv, hosted);
    if (const NoRun* noRun = std::get_if<NoRun>(&planned)) return noRun->status;
    RunPlan& plan = std::get<RunPlan>(planned);
    const DataDir dataDir(plan.options.dataDir);
    configureServices(plan);
    // Lines after the run go to the console again.
    struct LogFileCloser {
        ~LogFileCloser() { closeLogFile(); }
    } logFileCloser;
    if (!openOutputs(plan)) return 2;

    // The VM comes up on its own thread while the app makes its window and its first scene; the app's
    // first use of it waits for the start.
    JavaStart javaStart(dataDir.path());
    // The main thread's wait for the VM is the time to prepare the first frame's drawing, when one is drawn
    // at once (a headless run draws only its screenshots, and would only keep the compiled code longer).
    const bool drawsFirstFrame = !plan.headless || static_cast<bool>(hosted.afterFirstFrame);
    JniHelper::announceStart([&javaStart, drawsFirstFrame, mainThread = std::this_thread::get_id()] {
        if (drawsFirstFrame && std::this_thread::get_id() == mainThread) Renderer::getInstance()->warmUp();
        javaStart.wait();
    });
    installView(plan);
    std::unique_ptr<Application> app = hosted.makeApp();
    app->initGLContextAttrs();
    const bool launched = app->applicationDidFinishLaunching();
    if (!launched) {
        systemLog(LogPriority::Error, "host", "launching failed");
        tearDown(true, std::nullopt);
        return 1;
    }
    traceView();
    if (const int status = checkLaunched(plan, hosted); status != 0) {
        tearDown(true, std::nullopt);
        return status;
    }

    Lifecycle lifecycle(*app);
    wireWindowEvents(lifecycle);
    WindowControls controls(
        {[&lifecycle] { lifecycle.background(); }, [&lifecycle] { lifecycle.foreground(); }});
    if (plan.headless) hss::attachCaptureToDirector();
    SessionRunner session(lifecycle, std::move(plan.script), plan.options.outDir);
    const LoopEnd end = runFrames(plan, hosted, session, controls);

    tearDown(false, end.frames);
    closeLogFile();
    if (plan.virtualTime) {
        printSessionReport(plan.headless, plan.options.outDir, plan.traceFile, plan.logFile, end.sessionTime,
                           end.frames);
    } else {
        std::printf("tovosport: windowed session of %llu frames\n",
                    static_cast<unsigned long long>(end.frames));
        if (!plan.logFile.empty()) std::printf("  log %s\n", plan.logFile.c_str());
    }
    return 0;
}

}  // namespace eng::host
