// Finds tap targets in the running scene by name, so scripted sessions do not depend on pixel positions.
// Main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/Math.h"

namespace eng {
class Node;
}

namespace eng::host {

// The scene the player sees: the running scene, or the incoming one while a transition runs; null when
// nothing runs.
Node* visibleScene();

// The design point at the fractions `fx`, `fy` of the size of the first node named `name` below `root`
// (depth first) that is shown, i.e. it and all its ancestors are visible; nullopt when there is none.
// A `name` ending in '*' matches every name that starts with the rest; with `tag`, only nodes of that tag
// count.
std::optional<Vec2> findNodePoint(Node* root, const std::string& name, float fx, float fy,
                                  std::optional<int> tag = std::nullopt);

// The design point at the centre of the bounding rectangle of the bounding-box polygon in the slot `name`
// of the first shown skeleton below `root` that has one; nullopt when there is none.
std::optional<Vec2> findAreaPoint(Node* root, const std::string& name);

// Something the player can see and tap: a named node (its centre) or a skeleton's bounding-box area.
struct TapTarget {
    std::string name;
    bool area = false;
    Vec2 point;
};

// A named node's box on screen: its content rectangle in design units (rotation not followed).
struct NodeBox {
    std::string name;
    Rect rect;
};

// Every shown named node below `root` (and `root`), depth first in drawing order.
std::vector<NodeBox> listShownBoxes(Node* root);

// Every shown named node below `root` and every bounding-box area of its shown skeletons, depth first in
// drawing order.
std::vector<TapTarget> listTapTargets(Node* root);

}  // namespace eng::host
