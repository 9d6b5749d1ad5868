// The root of a screen's node tree, as the director runs it. Main thread only.
#pragma once

#include "engine/core/Node.h"

namespace eng {

// A scene fills the design area: its content size is the director's window size at creation.
class Scene : public Node {
public:
    // A new empty scene (autoreleased).
    static Scene* create();
    bool init() override;

protected:
    Scene() = default;
};

}  // namespace eng
