// Fuzzes the scripted-session parser: a refusal always says why, and accepted commands come back in
// time order with non-negative times and random play no later and no longer than the bound a session
// has (so every accepted session ends).
#include "host/SessionScript.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto commands = eng::host::parseSessionScript(text);
    if (!commands) {
        if (commands.error().empty()) std::abort();
        return 0;
    }
    double last = 0.0;
    for (const eng::host::ScriptCommand& command : *commands) {
        if (!std::isfinite(command.at) || command.at < last || command.at > eng::host::kMaxScriptSeconds)
            std::abort();
        if (command.kind == eng::host::ScriptCommand::Kind::Monkey &&
            !(command.seconds > 0.0 && command.seconds <= eng::host::kMaxScriptSeconds))
            std::abort();
        last = command.at;
    }
    return 0;
}
