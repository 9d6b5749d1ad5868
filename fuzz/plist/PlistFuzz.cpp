// Fuzzes the property-list reader, then walks what it accepted the way the sprite-sheet loader does
// (frames by name, geometry strings), so that every accepted document is also safe to use.
#include "engine/render/Plist.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void walk(const eng::PlistValue& value, int depth) {
    if (depth > 200) std::abort();  // the reader bounds nesting
    for (const eng::PlistEntry& entry : value.dict) {
        if (entry.value.type == eng::PlistValue::Type::String) {
            if (const auto numbers = eng::parsePlistNumbers(entry.value.string)) {
                for (const float n : *numbers) (void)std::isfinite(n);
            }
        }
        (void)value.stringOf(entry.key);
        (void)value.boolOf(entry.key);
        (void)value.numberOf(entry.key);
        walk(entry.value, depth + 1);
    }
    for (const eng::PlistValue& item : value.array) walk(item, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // An input starting with '@' is the body of a well-formed sheet, so that mutations reach the frames.
    std::string wrapped;
    std::string_view document = bytes;
    if (!bytes.empty() && bytes.front() == '@') {
        wrapped = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>";
        wrapped.append(bytes.substr(1));
        wrapped += "</dict></dict></plist>";
        document = wrapped;
    }
    if (const auto plist = eng::parsePlist(document, "fuzz.plist")) {
        walk(*plist, 0);
        if (const eng::PlistValue* frames = plist->find("frames")) walk(*frames, 1);
    }
    (void)eng::parsePlistNumbers(bytes);
    return 0;
}
