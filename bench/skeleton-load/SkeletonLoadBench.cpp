// Loading a 1 MB skeleton file into the runtime's data, as a ratio to a full traversal of the same text
// with simdjson's on-demand parser (every key, string and number read) in the same run.
#include "Classes/GameProfile.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonJson.h"
#include "skeleton-frame/SyntheticSkeleton.h"
#include "support/Figure.h"

#include <simdjson.h>

#include <cstdio>

namespace {

// Reads every value below `v`; answers a checksum so that nothing is optimised away.
double walk(simdjson::ondemand::value v) {
    double sum = 0;
    switch (v.type().value()) {
        case simdjson::ondemand::json_type::array:
            for (auto item : v.get_array()) sum += walk(item.value());
            break;
        case simdjson::ondemand::json_type::object:
            for (auto field : v.get_object()) {
                sum += static_cast<double>(field.unescaped_key().value().size());
                sum += walk(field.value());
            }
            break;
        case simdjson::ondemand::json_type::number:
            sum += v.get_double().value();
            break;
        case simdjson::ondemand::json_type::string:
            sum += static_cast<double>(v.get_string().value().size());
            break;
        case simdjson::ondemand::json_type::boolean:
            sum += v.get_bool().value() ? 1 : 0;
            break;
        case simdjson::ondemand::json_type::null:
            break;
    }
    return sum;
}

}  // namespace

int main() {
    constexpr int kBones = 30;
    // 30 bones, 30 animations of 31 rotate and 15 translate keys per bone: about 1 MB.
    const std::string json = tovo::bench::syntheticSkeletonJson(kBones, 30, 31);
    auto atlas = eng::skel::parseAtlas(tovo::bench::syntheticAtlas(kBones)).valueOr(nullptr);
    if (json.size() < 900'000 || json.size() > 1'200'000) {
        std::fprintf(stderr, "bench-skeleton-load: synthetic file is %zu bytes\n", json.size());
        return 1;
    }

    const simdjson::padded_string padded(json);
    simdjson::ondemand::parser parser;
    double checksum = 0;
    auto traverse = [&] {
        auto doc = parser.iterate(padded);
        checksum += walk(doc.get_value().value());
    };
    size_t animations = 0;
    auto load = [&] {
        auto result = eng::skel::parseSkeletonJson(json, atlas, GameProfile::kSkeletonScale);
        animations += result ? (*result)->animations.size() : 0;
    };
    traverse();
    load();
    if (animations == 0 || checksum == 0) {
        std::fprintf(stderr, "bench-skeleton-load: the file did not load\n");
        return 1;
    }
    const double parse = tovo::bench::medianSeconds(21, traverse);
    const double loaded = tovo::bench::medianSeconds(21, load);
    tovo::bench::printFigure("skeleton-load", loaded / parse, "x simdjson parse", "<=", 3);
    return 0;
}
