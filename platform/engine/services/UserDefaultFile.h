// Internal to the services: the user-defaults file format, apart from the store's I/O so that it can be
// tested and fuzzed on bytes alone.
//
// One UTF-8 JSON object:
//   {"format":"tovosport-user-defaults","version":1,"values":{
//     "soundEnabled":{"bool":true},"configVersion":{"int":4},"volume":{"float":0.5},
//     "ratio":{"double":0.25},"currentLangName":{"string":"English"}}}
#pragma once

#include "engine/services/UserDefault.h"

#include <map>
#include <string>
#include <vector>

namespace eng::userdefaults {

inline constexpr const char* kFormatName = "tovosport-user-defaults";

// A key that load leaves out, with the reason.
struct DroppedKey {
    std::string key;
    const char* why;
};

// Parses the file's text into `out`; false with the reason in `why` when it is not a store file of ours. A
// number its type cannot hold (out of the type's range, beyond every number type, or a fraction for an
// int) leaves only its key out and names it in `dropped`. Any thread.
bool parse(const std::string& text, std::map<std::string, UserDefault::Value>& out, std::string& why,
           std::vector<DroppedKey>& dropped);

// The file's text for `values` (which must be storable: finite numbers, valid UTF-8). Any thread.
std::string serialise(const std::map<std::string, UserDefault::Value>& values);

}  // namespace eng::userdefaults
