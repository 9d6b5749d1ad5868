// Fuzzes the settings file format. Whatever load accepts must be written back as a file that loads again
// to the same values: a value that cannot survive the round trip would make the next start lose the file.
// The input also spells a JSON number, of any size, given to one key of a good file under a number type:
// that key alone may be dropped, never the file.
#include "engine/services/UserDefaultFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A number as JSON spells it, made of the input's bytes: sign, up to 40 digits, a fraction and an
// exponent of up to 5 digits, each when the first byte asks for it; and the number type it is stored as.
std::string numberOf(const uint8_t* data, size_t size, const char*& type) {
    static const char* kTypes[] = {"int", "float", "double", "int"};
    size_t at = 0;
    const auto next = [&]() -> unsigned { return at < size ? data[at++] : 0u; };
    const unsigned shape = next();
    type = kTypes[shape & 3];
    const auto digits = [&](size_t count, bool leading) {
        std::string out;
        for (size_t i = 0; i < count; ++i) {
            const char d = static_cast<char>('0' + next() % 10);
            out += (leading && i == 0 && d == '0' && count > 1) ? '1' : d;
        }
        return out;
    };
    std::string number = (shape & 4) ? "-" : "";
    number += digits(1 + next() % 40, true);
    if (shape & 8) number += "." + digits(1 + next() % 20, false);
    if (shape & 16) number += std::string((shape & 32) ? "e-" : "e") + digits(1 + next() % 5, false);
    return number;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, eng::UserDefault::Value> values;
    std::string why;
    std::vector<eng::userdefaults::DroppedKey> dropped;
    if (eng::userdefaults::parse(text, values, why, dropped)) {
        std::map<std::string, eng::UserDefault::Value> again;
        dropped.clear();
        if (!eng::userdefaults::parse(eng::userdefaults::serialise(values), again, why, dropped))
            std::abort();
        if (!dropped.empty() || again != values) std::abort();
    } else if (why.empty()) {
        std::abort();  // a refusal always says why
    }

    const char* type = nullptr;
    const std::string number = numberOf(data, size, type);
    const std::string file = std::string("{\"format\":\"") + eng::userdefaults::kFormatName +
                             "\",\"version\":1,\"values\":{\"n\":{\"" + type + "\":" + number +
                             "},\"kept\":{\"bool\":true}}}";
    values.clear();
    dropped.clear();
    if (!eng::userdefaults::parse(file, values, why, dropped)) std::abort();
    if (values.count("kept") == 0 || values.count("n") + dropped.size() != 1) std::abort();
    return 0;
}
