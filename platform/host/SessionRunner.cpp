// The host's lifecycle passing and the scripted session's commands performed on the running app.
#include "host/SessionRunner.h"

#include <cstdio>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/base/UserFile.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/render/Screenshot.h"
#include "engine/render/window/SDLGLView.h"
#include "engine/services/UserDefault.h"
#include "host/MemoryProbe.h"
#include "host/SceneQuery.h"

namespace eng::host {

void Lifecycle::background() {
    // Script, random play and keys may all ask for this; a repeated request does nothing, so the
    // app sees strictly alternating calls.
    if (m_inBackground) return;
    m_inBackground = true;
    trace::Event("app.background");
    Director::getInstance()->getEventDispatcher()->cancelAllTouches();
    m_app.applicationDidEnterBackground();
    // The flush follows the app's own handler, so settings changed in that handler are included.
    UserDefault::getInstance()->flush();
}

void Lifecycle::foreground() {
    // A foreground without an earlier background is dropped, as at the start of a session, when
    // the flag is false.
    if (!m_inBackground) return;
    m_inBackground = false;
    trace::Event("app.foreground");
    m_app.applicationWillEnterForeground();
}

namespace {

void tap(Vec2 point) {
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    // Began and ended go out in one call with no frame between them, under the touch id the mouse
    // uses.
    events->dispatchTouchesBegan(SDLInput::kMouseTouchId, point);
    events->dispatchTouchesEnded(SDLInput::kMouseTouchId, point);
}

void pressBack(const std::string& name) {
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    // The name goes only into the trace; the key sent is KEY_BACK whatever it says.
    trace::Event("input.key").add("key", name);
    events->dispatchKeyEvent(EventKeyboard::KeyCode::KEY_BACK, true);
    events->dispatchKeyEvent(EventKeyboard::KeyCode::KEY_BACK, false);
}

// A named target: tapped where it is, or one trace line saying it is not on screen.
void tapNamed(const ScriptCommand& c) {
    const bool node = c.kind == ScriptCommand::Kind::TapNode;
    Node* scene = visibleScene();
    // For a node, c.x and c.y are fractions of its size, not a design point. With no scene running
    // both searches find nothing and the command counts as a miss.
    const std::optional<Vec2> point =
        node ? findNodePoint(scene, c.argument, c.x, c.y, c.tag) : findAreaPoint(scene, c.argument);
    const char* verb = node ? "tap-node" : "tap-area";
    // A miss is reported with its script line but does not stop the session; later commands still
    // run.
    if (!point) {
        trace::Event("input.miss").add("command", verb).add("name", c.argument);
        systemLog(LogPriority::Warn, "host", "script line %d: %s %s hit nothing on screen", c.line, verb,
                  c.argument.c_str());
        return;
    }
    trace::Event("input.tap").add("x", point->x).add("y", point->y).add(node ? "node" : "area", c.argument);
    tap(*point);
}

}  // namespace

SessionRunner::SessionRunner(Lifecycle& lifecycle, std::vector<ScriptCommand> commands, std::string outDir)
    : m_lifecycle(lifecycle), m_commands(std::move(commands)), m_outDir(std::move(outDir)) {}

bool SessionRunner::step(double now) {
    // The commands must be sorted by time, since the loop stops at the first one not yet due.
    // After a long frame all overdue ones run in this step. The tolerance absorbs rounding: ten
    // steps of 0.1 add up to slightly less than 1, and a command at 1 still runs in that frame.
    while (m_next < m_commands.size() && m_commands[m_next].at <= now + 1e-9) {
        // The index moves on before the command is performed, so none is performed twice. A quit
        // returns at once, leaving later commands and the random play of this step undone.
        if (!perform(m_commands[m_next++], now)) return false;
    }
    if (m_monkey) {
        // Random play gets one poll per step, after the script's commands. The scene is looked up
        // afresh because those commands may have changed it, and a monkey started in this step is
        // already polled here.
        if (const std::optional<MonkeyAction> action = m_monkey->poll(now, visibleScene())) play(*action);
    }
    return true;
}

bool SessionRunner::screenshot(const std::string& name) {
    const std::string path = (std::filesystem::path(m_outDir) / (name + ".png")).string();
    const bool ok = screenshot::saveFrame(path);
    // The line is written for a failed save too, with ok false, so readers of the trace must check
    // that field.
    trace::Event("screenshot").add("file", path).add("ok", ok);
    return ok;
}

void SessionRunner::play(const MonkeyAction& action) {
    switch (action.kind) {
        case MonkeyAction::Kind::Tap: {
            trace::Event event("input.tap");
            // The monkey mark tells random taps from scripted ones in the trace; the target is
            // added only when the action names one.
            event.add("x", action.point.x).add("y", action.point.y).add("monkey", true);
            if (!action.target.empty()) event.add(action.area ? "area" : "node", action.target);
            tap(action.point);
            break;
        }
        case MonkeyAction::Kind::Back:
            pressBack("back");
            break;
        case MonkeyAction::Kind::Background:
            // Goes through the same Lifecycle as the script, so a trip begun by one can be ended
            // by the other.
            m_lifecycle.background();
            break;
        case MonkeyAction::Kind::Foreground:
            m_lifecycle.foreground();
            break;
    }
}

// Answers false for a quit alone. A tap that misses or a screenshot that fails leaves the session
// running.
bool SessionRunner::perform(const ScriptCommand& c, double now) {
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
            // The result is not used here; the trace line carries it.
            screenshot(c.argument);
            break;
        case ScriptCommand::Kind::Monkey:
            // A second monkey command replaces the one still playing. It is given the time the
            // command is actually performed, which may be a little after c.at.
            m_monkey.emplace(c.seed, now, c.seconds, c.argument);
            break;
        case ScriptCommand::Kind::Memory: {
            const MemoryUse use = measureMemory();
            trace::Event("memory")
                .add("heap_bytes", static_cast<int64_t>(use.heapBytes))
                .add("resident_kb", static_cast<int64_t>(use.residentKb));
            break;
        }
        case ScriptCommand::Kind::Boxes:
            // With no scene the list is empty and no line is written.
            for (const NodeBox& box : listShownBoxes(visibleScene()))
                trace::Event("node.box")
                    .add("name", box.name)
                    .add("x", box.rect.getMinX())
                    .add("y", box.rect.getMinY())
                    .add("w", box.rect.size.width)
                    .add("h", box.rect.size.height);
            break;
        case ScriptCommand::Kind::Quit:
            return false;
    }
    return true;
}

std::optional<std::vector<ScriptCommand>> loadScript(const std::string& file) {
    // No script is a valid choice and gives an empty list, which callers must tell apart from
    // nullopt, the failure.
    if (file.empty()) return std::vector<ScriptCommand>{};
    // The script is the tester's file, named from the working directory, not a resource: a regular
    // file (a link to one is fine) of a size no script reaches, so a device or a pipe named by mistake
    // neither hangs the run nor fills its memory.
    const UserFileRead read = readUserFile(file, kMaxScriptBytes, FinalLink::Follow);
    // An empty file is refused, unlike an empty name. A file holding only comments passes here and
    // parses to no commands.
    if (read.status != UserFileRead::Status::Read || read.bytes.empty()) {
        const std::string why = read.status == UserFileRead::Status::Refused   ? read.why
                                : read.status == UserFileRead::Status::Missing ? "no such file"
                                                                               : "it is empty";
        std::fprintf(stderr, "tovosport: cannot read the script %s (%s)\n", file.c_str(), why.c_str());
        return std::nullopt;
    }
    Result<std::vector<ScriptCommand>> commands = parseSessionScript(read.bytes);
    if (!commands) {
        std::fprintf(stderr, "tovosport: %s: %s\n", file.c_str(), commands.error().c_str());
        return std::nullopt;
    }
    return std::move(*commands);
}

}  // namespace eng::host
