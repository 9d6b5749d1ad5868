// Fuzzes the scripted-session parser: a refusal always says why, and accepted commands come back in
// time order with finite, non-negative times.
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
        if (!std::isfinite(command.at) || command.at < last) std::abort();
        last = command.at;
    }
    return 0;
}
