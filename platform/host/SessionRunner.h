// The running app's lifecycle as the host drives it, and the scripted session played against it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/core/Application.h"
#include "host/Monkey.h"
#include "host/SessionScript.h"

namespace eng::host {

// The app's trips to the background and back, from whichever source (script, keys, the window being
// minimised), each passed on once. Main thread.
class Lifecycle {
public:
    explicit Lifecycle(Application& app) : m_app(app) {}

    // Touches in progress are cancelled and the settings flushed before the app hears of it.
    void background();
    void foreground();

private:
    Application& m_app;
    bool m_inBackground = false;
};

// Plays a scripted session against the running app, one frame at a time. Main thread.
class SessionRunner {
public:
    SessionRunner(Lifecycle& lifecycle, std::vector<ScriptCommand> commands, std::string outDir);

    // Performs every command due at session time `now`, then the random play if one runs; answers false
    // once a quit came.
    bool step(double now);
    // Writes the current frame as OUT/NAME.png, with one trace line; false when it could not be written.
    bool screenshot(const std::string& name);

private:
    void play(const MonkeyAction& action);
    bool perform(const ScriptCommand& c, double now);

    Lifecycle& m_lifecycle;
    std::vector<ScriptCommand> m_commands;
    size_t m_next = 0;
    std::string m_outDir;
    std::optional<Monkey> m_monkey;
};

// The largest script file read: the tour takes 1 KiB and a 120-hour soak's script some 30 KiB, so a
// larger "script" is a mistake (a log file, a picture).
inline constexpr size_t kMaxScriptBytes = 4 * 1024 * 1024;

// The commands of the script file `file` (the tester's file, named from the working directory): none
// for an empty name; nullopt, with one line on stderr, when it cannot be read (not a regular file, or
// larger than kMaxScriptBytes) or does not parse.
std::optional<std::vector<ScriptCommand>> loadScript(const std::string& file);

}  // namespace eng::host
