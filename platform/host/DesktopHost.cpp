// The desktop host's set-up, frame loop and scripted sessions.
#include "DesktopHost.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "HostOptions.h"
#include "SessionScript.h"
#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/render/GLFrameRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/window/SDLGLView.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "hss/DirectorHook.h"
#include "hss/backends/Output.h"
#include "java/JavaRuntime.h"

namespace eng::host {
namespace {

// Plays a scripted session against the running app, one frame at a time.
class SessionRunner {
public:
    SessionRunner(Application& app, std::vector<ScriptCommand> commands, std::string outDir)
        : m_app(app), m_commands(std::move(commands)), m_outDir(std::move(outDir)) {}

    // Performs every command due at session time `now`; answers false once a quit came.
    bool step(double now) {
        while (m_next < m_commands.size() && m_commands[m_next].at <= now + 1e-9) {
            if (!perform(m_commands[m_next++])) return false;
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

    bool inBackground() const { return m_inBackground; }
    int screenshots() const { return m_screenshots; }

private:
    bool perform(const ScriptCommand& c) {
        EventDispatcher* events = Director::getInstance()->getEventDispatcher();
        switch (c.kind) {
            case ScriptCommand::Kind::Tap:
                trace::Event("input.tap").add("x", c.x).add("y", c.y);
                events->dispatchTouchesBegan(SDLInput::kMouseTouchId, {c.x, c.y});
                events->dispatchTouchesEnded(SDLInput::kMouseTouchId, {c.x, c.y});
                break;
            case ScriptCommand::Kind::Key:
                trace::Event("input.key").add("key", c.argument);
                events->dispatchKeyEvent(EventKeyboard::KeyCode::KEY_BACK, true);
                events->dispatchKeyEvent(EventKeyboard::KeyCode::KEY_BACK, false);
                break;
            case ScriptCommand::Kind::Background:
                if (!m_inBackground) {
                    m_inBackground = true;
                    trace::Event("app.background");
                    m_app.applicationDidEnterBackground();
                    UserDefault::getInstance()->flush();
                }
                break;
            case ScriptCommand::Kind::Foreground:
                if (m_inBackground) {
                    m_inBackground = false;
                    trace::Event("app.foreground");
                    m_app.applicationWillEnterForeground();
                }
                break;
            case ScriptCommand::Kind::Screenshot:
                screenshot(c.argument);
                break;
            case ScriptCommand::Kind::Quit:
                return false;
        }
        return true;
    }

    Application& m_app;
    std::vector<ScriptCommand> m_commands;
    size_t m_next = 0;
    std::string m_outDir;
    bool m_inBackground = false;
    int m_screenshots = 0;
};

std::optional<std::vector<ScriptCommand>> loadScript(const std::string& file) {
    if (file.empty()) return std::vector<ScriptCommand>{};
    const std::string text = FileUtils::getInstance()->getDataFromFile(file);
    if (text.empty()) {
        std::fprintf(stderr, "tovosport: cannot read the script %s\n", file.c_str());
        return std::nullopt;
    }
    std::string error;
    auto commands = parseSessionScript(text, error);
    if (!commands) std::fprintf(stderr, "tovosport: %s: %s\n", file.c_str(), error.c_str());
    return commands;
}

void wireWindowEvents(Application& app) {
    auto* view = dynamic_cast<SDLGLView*>(Director::getInstance()->getOpenGLView());
    if (view == nullptr) return;
    view->getInput().setCallbacks({
        [&app] {
            trace::Event("app.background");
            app.applicationDidEnterBackground();
            UserDefault::getInstance()->flush();
        },
        [&app] {
            trace::Event("app.foreground");
            app.applicationWillEnterForeground();
        },
        [] { Director::getInstance()->end(); },
    });
}

// Counts the trace's lines by kind for the end-of-run summary.
std::map<std::string, int> summariseTrace(const std::string& file) {
    std::map<std::string, int> kinds;
    FILE* f = std::fopen(file.c_str(), "r");
    if (f == nullptr) return kinds;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        const char* k = std::strstr(line, "\"kind\":\"");
        if (k == nullptr) continue;
        k += 8;
        const char* end = std::strchr(k, '"');
        if (end) ++kinds[std::string(k, end)];
    }
    std::fclose(f);
    return kinds;
}

}  // namespace

int runDesktop(int argc, char** argv, const std::function<std::unique_ptr<Application>()>& makeApp) {
    std::string error;
    const auto parsed = parseHostOptions(argc, argv, error);
    if (!parsed) {
        std::fprintf(stderr, "tovosport: %s\n%s", error.c_str(), hostUsage(argv[0]).c_str());
        return 2;
    }
    const HostOptions& options = *parsed;
    if (options.showHelp) {
        std::fputs(hostUsage(argv[0]).c_str(), stdout);
        return 0;
    }

    // A scripted session is a headless one: its times are virtual and its screenshots exact.
    if (options.display == HostOptions::Display::Windowed && !options.scriptFile.empty()) {
        std::fprintf(stderr, "tovosport: --script runs headless sessions; drop --windowed\n");
        return 2;
    }
    const bool headless = options.display == HostOptions::Display::Headless ||
                          (options.display == HostOptions::Display::Auto &&
                           (!options.scriptFile.empty() || !SDLGLView::isDisplayAvailable()));
    if (!options.dataDir.empty()) FileUtils::getInstance()->setWritablePath(options.dataDir);
    if (!options.settingsFile.empty()) UserDefault::setFilePath(options.settingsFile);
    if (!options.resourceRoot.empty()) FileUtils::getInstance()->setResourceRoot(options.resourceRoot);

    if (headless) {
        std::error_code ec;
        std::filesystem::create_directories(options.outDir, ec);
        if (ec || !std::filesystem::is_directory(options.outDir, ec)) {
            std::fprintf(stderr, "tovosport: cannot create the output folder %s: %s\n", options.outDir.c_str(),
                         ec ? ec.message().c_str() : "not a folder");
            return 2;
        }
    }
    const std::string traceFile =
        !options.traceFile.empty() ? options.traceFile
                                   : (headless ? (std::filesystem::path(options.outDir) / "trace.jsonl").string() : "");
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

    Director* director = Director::getInstance();
    const Rect frame{0.f, 0.f, static_cast<float>(options.width), static_cast<float>(options.height)};
    if (headless) {
        hss::OutputSettings audio;
        audio.kind = hss::OutputKind::Capture;
        audio.capturePath = (std::filesystem::path(options.outDir) / "audio.wav").string();
        hss::setOutputOverride(audio);
        director->setClockMode(ClockMode::Virtual);
        director->setDrawEveryFrame(false);
        GLView::setFactory([frame](const std::string& name, const Rect&, float) -> GLView* {
            return SDLGLView::createHeadless(name, frame.size);
        });
    } else {
        director->setClockMode(ClockMode::Real);
        director->setDrawEveryFrame(true);
        SDLGLView::installFactory();
    }
    GLFrameRenderer::install();
    java::startVM();

    std::unique_ptr<Application> app = makeApp();
    app->initGLContextAttrs();
    if (!app->applicationDidFinishLaunching()) {
        engineLog("host: launching failed");
        trace::closeFile();
        return 1;
    }
    wireWindowEvents(*app);
    if (headless) hss::attachCaptureToDirector();

    SessionRunner session(*app, *script, options.outDir);
    const double interval = director->getAnimationInterval();
    double sessionTime = 0.0;
    bool sessionEnded = false;
    uint64_t frames = 0;
    for (;;) {
        GLView* view = director->getOpenGLView();
        if (view && view->windowShouldClose()) break;
        if (director->isEnded()) {
            // The app ended itself during a frame: keep its last picture too.
            if (headless && !sessionEnded) session.screenshot("final");
            director->mainLoop();  // tears the running scene down
            break;
        }
        if (headless) {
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
        ++frames;
    }

    // Release the window (and SDL's video) before the VM goes, so nothing outlives its library.
    director->setOpenGLView(nullptr);
    SDL_Quit();
    UserDefault::getInstance()->flush();
    trace::Event("app.exit").add("frames", static_cast<int64_t>(frames));
    trace::closeFile();
    java::stopVM();
    if (headless) {
        std::printf("tovosport: headless session of %.1f s in virtual time, %llu frames, %d screenshots in %s\n",
                    sessionTime, static_cast<unsigned long long>(frames), session.screenshots(),
                    options.outDir.c_str());
        std::printf("  trace %s\n", traceFile.c_str());
        const std::filesystem::path audioFile = std::filesystem::path(options.outDir) / "audio.wav";
        std::error_code ec;
        if (std::filesystem::exists(audioFile, ec)) std::printf("  audio %s\n", audioFile.string().c_str());
        for (const auto& [kind, count] : summariseTrace(traceFile)) std::printf("  %-22s %d\n", kind.c_str(), count);
    }
    return 0;
}

}  // namespace eng::host
