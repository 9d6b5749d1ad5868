// A custom node reader that builds plain nodes: one instance per reader class, created on first use. The
// game's readers of custom node classes that carry only the stored properties derive from it. Main thread.
#pragma once

#include "engine/core/Node.h"
#include "engine/scene/NodeReader.h"

namespace eng {

// `Derived` is the reader class itself (class MyReader : public PlainNodeReader<MyReader> {}).
template <class Derived>
class PlainNodeReader : public NodeReader {
public:
    // The one reader, created on first use.
    static Derived* getInstance() {
        if (ms_instance == nullptr) ms_instance = new Derived();
        return ms_instance;
    }
    // Deletes the reader and clears the instance pointer (a later getInstance makes a new one).
    static void purge() {
        delete ms_instance;
        ms_instance = nullptr;
    }

    // A plain node with the node properties stored in `desc`, autoreleased.
    Node* createNode(const SceneNodeDesc& desc) override {
        Node* node = Node::create();
        if (node != nullptr) applyNodeProperties(node, desc);
        return node;
    }

private:
    static inline Derived* ms_instance = nullptr;
};

}  // namespace eng
