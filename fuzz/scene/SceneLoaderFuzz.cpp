// Fuzzes the scene-file parser and the layout computation over what it accepts (no GL, no engine
// state). An input that starts with '#' is the root node of a well-formed file, so that mutations
// reach the node rules rather than the file header.
#include "engine/scene/SceneParser.h"
#include "engine/ui/LayoutRule.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void layoutTree(const eng::SceneNodeDesc& node, const eng::Size& parent, int depth) {
    const eng::ui::LayoutBox box{node.position, node.size.value_or(eng::Size()),
                                 node.anchor.value_or(eng::Vec2()), node.scale};
    const eng::ui::LayoutBox out = eng::ui::computeLayout(node.layout, parent, box);
    // Accepted values are bounded, so the layout never leaves the finite range.
    if (!std::isfinite(out.position.x) || !std::isfinite(out.position.y) || !std::isfinite(out.size.width) ||
        !std::isfinite(out.size.height) || out.size.width < 0.f || out.size.height < 0.f) {
        std::abort();
    }
    if (depth > eng::kMaxSceneDepth) std::abort();
    for (const eng::SceneNodeDesc& child : node.children) layoutTree(child, out.size, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string wrapped;
    if (!bytes.empty() && bytes.front() == '#') {
        wrapped = R"({"format": "tovo-scene", "version": 1, "root": )";
        wrapped.append(bytes.substr(1));
        wrapped += '}';
        bytes = wrapped;
    }
    const eng::Result<eng::SceneDocument> result = eng::parseSceneDocument(bytes);
    if (!result) {
        if (result.error().empty()) std::abort();  // a refusal always says why
        return 0;
    }
    layoutTree(result->root, eng::Size(640.f, 1138.f), 0);
    return 0;
}
