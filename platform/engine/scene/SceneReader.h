// The scene loader: reads a scene file (docs/scene-format.md) through the search paths, builds its
// node tree with the built-in readers and the registered custom ones, and lays it out. Main thread,
// GL context current when the file shows pictures.
#pragma once

#include "engine/base/Result.h"
#include "engine/scene/SceneDocument.h"

#include <string>
#include <string_view>

namespace eng {

class Node;

class SceneReader {
public:
    // Loads `fileName` through FileUtils' search paths and builds it: the root is laid out against the
    // director's visible size, every node below against its parent (plain nodes of custom readers too,
    // which later layout passes skip as they cannot carry a rule). Answers the root (autoreleased), or
    // null with one engine-log line naming the file when it is missing, malformed or names a class
    // without a reader.
    static Node* createNodeWithFile(const std::string& fileName);
    // The same from bytes in memory; `fileName` names them in the log line.
    static Node* createNodeWithData(std::string_view bytes, const std::string& fileName);
    // Builds the nodes of a parsed document (its sheets are loaded first), without laying them out.
    // The root (autoreleased), or an error when a custom class has no reader or a reader refuses its node.
    static Result<Node*> buildDocument(const SceneDocument& document);
};

}  // namespace eng
