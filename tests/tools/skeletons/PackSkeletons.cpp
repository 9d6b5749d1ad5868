// Loading the pack's skeletons for the tests.
#include "PackSkeletons.h"

#include <cstdlib>

#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"

namespace packtest {

// Reads a skeleton's two text files from the pack and parses the atlas before the JSON, whose
// parser needs it; failures come back as text in the result.
std::filesystem::path packDir() {
    return tovo::test::packDir();
}

LoadedSkeleton loadPackSkeleton(const std::string& name, float scale) {
    LoadedSkeleton out;
    const auto spine = packDir() / "res" / "spine";
    const std::string atlasText = tovo::test::TempDir::read((spine / (name + ".atlas")).string());
    const std::string json = tovo::test::TempDir::read((spine / (name + ".json")).string());
    // Empty text counts as a missing file; the atlas text gets no such test and goes to its parser
    // as read.
    if (json.empty()) {
        out.error = "no " + (spine / (name + ".json")).string() + " (build tovo_pack first)";
        return out;
    }
    auto atlas = eng::skel::parseAtlas(atlasText);
    if (!atlas) {
        out.error = name + ".atlas: " + atlas.error();
        return out;
    }
    out.atlas = *atlas;
    auto data = eng::skel::parseSkeletonJson(json, out.atlas, scale);
    if (data) out.data = *data;
    // Copied on success too, so callers judge the load by `data`.
    out.error = data.error();
    return out;
}

}  // namespace packtest
