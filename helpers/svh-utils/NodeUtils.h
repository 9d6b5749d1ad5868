// Static helpers over plain nodes and pictures: touch deltas, relative placement, the closest point of
// a path, the picture touch test, and the show/hide/shake animations of popups. Main thread only.
#pragma once

#include <vector>

#include "engine/base/Math.h"

namespace eng {
class Action;
class FiniteTimeAction;
class Node;
class Sprite;
class Touch;
}  // namespace eng

class NodeUtils {
public:
    // The touch's movement since its previous location, in the node's coordinates.
    static eng::Vec2 getLocalTouchDelta(eng::Node* node, eng::Touch* touch);
    // Places the node at the given percentages of its parent's width and height; a node without a
    // parent logs an assertion line and stays where it is.
    static void setPosRelative(eng::Node* node, float xPercent, float yPercent);
    // The first of `points` nearest to `p` and strictly closer than `maxDistance`, or `p` itself when none
    // is; its position (or -1) goes to `index` when that is not null.
    static eng::Vec2 getClosestPoint(const eng::Vec2 p, const std::vector<eng::Vec2>& points,
                                     float maxDistance, int* index);
    // Whether `point` (the picture's own coordinates) lies in its content rectangle and, with
    // `pixelTest`, on a pixel the picture paints. A null picture answers false.
    static bool spriteTouchTest(eng::Sprite* picture, const eng::Vec2 point, bool pixelTest);
    static bool spriteTouchTest(eng::Sprite* picture, eng::Touch* touch, bool pixelTest);
    // Pops the node in from scale 0 (overshooting by 10%) while fading it in; then runs `then` if given.
    static void showWithScale(eng::Node* node, eng::FiniteTimeAction* then);
    // Stops the node's actions, swells it by 10% and shrinks it to nothing over `duration` while fading
    // it out, runs `then` if given, then removes the node (`removeAfter`) or hides it at its old scale.
    static void hideWithScale(eng::Node* node, eng::FiniteTimeAction* then, float duration, bool removeAfter);
    // A two-time swell-and-back action for the node (autoreleased, not run).
    static eng::Action* createShake(eng::Node* node);
};
