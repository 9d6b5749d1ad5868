// Node readers: how the scene loader turns one node description into a node. Custom node classes of a
// scene file are built by readers registered under their class name (NodeReaderRegistry); a custom
// reader derives from NodeReader and reuses applyNodeProperties. Main thread only.
#pragma once

#include "engine/scene/SceneDocument.h"

namespace eng {

class Node;

class NodeReader {
public:
    virtual ~NodeReader() = default;

    // Builds the node of `desc` with its stored properties applied, autoreleased; null refuses the
    // node (and so the whole file). The loader adds the children itself. The default builds a plain
    // container widget (which can carry a layout rule).
    virtual Node* createNode(const SceneNodeDesc& desc);

    // Applies the properties every node type shares, as stored in `desc`: name, tag, position, anchor
    // (when given), size (when given), scale, rotation, visibility, local z-order, opacity, colour, and
    // the layout rule when `node` can carry one (a widget or picture; the loader lays a plain node out
    // once, when the file loads).
    static void applyNodeProperties(Node* node, const SceneNodeDesc& desc);
};

}  // namespace eng
