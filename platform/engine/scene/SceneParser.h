// Parsing and validating scene-file bytes into a SceneDocument. It touches no GL, file or engine state,
// so any thread may call it.
#pragma once

#include "engine/base/Result.h"
#include "engine/scene/SceneDocument.h"

#include <cstddef>
#include <string_view>

namespace eng {

// Limits past which a file is refused.
inline constexpr size_t kMaxSceneFileBytes = 4u << 20;
inline constexpr int kMaxSceneDepth = 64;  // levels of nodes below the root
inline constexpr size_t kMaxSceneNodes = 10000;

// Parses `bytes` as a scene file. Every value is checked (types, ranges, known keys and types, limits);
// the first fault refuses the whole file, and the error says what was wrong and where
// ("root.children[1].position: expected ...").
Result<SceneDocument> parseSceneDocument(std::string_view bytes);

}  // namespace eng
