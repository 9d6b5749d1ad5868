// The readers of the built-in node types (internal to the scene library).
#pragma once

#include "engine/scene/NodeReader.h"

namespace eng::detail {

// The reader of a built-in type; null for Custom.
NodeReader* builtinReader(SceneNodeType type);

}  // namespace eng::detail
