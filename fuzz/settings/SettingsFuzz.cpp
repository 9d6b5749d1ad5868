// Fuzzes the settings file format. Whatever load accepts must be written back as a file that loads again
// to the same values: a value that cannot survive the round trip would make the next start lose the file.
#include "engine/services/UserDefaultFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, eng::UserDefault::Value> values;
    std::string why;
    std::vector<eng::userdefaults::DroppedKey> dropped;
    if (!eng::userdefaults::parse(text, values, why, dropped)) {
        if (why.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    std::map<std::string, eng::UserDefault::Value> again;
    dropped.clear();
    if (!eng::userdefaults::parse(eng::userdefaults::serialise(values), again, why, dropped)) std::abort();
    if (!dropped.empty() || again != values) std::abort();
    return 0;
}
