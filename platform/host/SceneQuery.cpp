// Tap targets by name: scene nodes and skeleton bounding-box areas.
#include "host/SceneQuery.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Transition.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"

namespace eng::host {
namespace {

// Visits the shown nodes below `node` depth first, children in drawing order, until `visit` answers true.
bool visitShown(Node* node, const std::function<bool(Node*)>& visit) {
    // A hidden node ends its whole branch, so whatever `visit` receives is shown together with its
    // ancestors up to the start node; ancestors above that are not checked. Null counts as nothing
    // found, which lets callers pass on visibleScene() when nothing runs.
    if (node == nullptr || !node->isVisible()) return false;
    // The parent is asked before its children, so of two nested matches the outer one wins. A true
    // answer unwinds through every level of the recursion.
    if (visit(node)) return true;
    for (Node* child : node->getChildren()) {
        if (visitShown(child, visit)) return true;
    }
    return false;
}

// Works from the slot's current attachment, so a slot that is empty or shows something other than
// a bounding box gives nullopt. The centre is that of the enclosing rectangle, not the mean of the
// corners: (0,0), (10,0), (0,4) give (5,2). For a concave polygon it may lie outside the shape.
std::optional<Vec2> areaCentre(skel::SkeletonAnimation& node, const std::string& slotName) {
    skel::Skeleton* skeleton = node.getSkeleton();
    if (skeleton == nullptr) return std::nullopt;
    const skel::Slot* slot = skeleton->findSlot(slotName);
    if (slot == nullptr || slot->getAttachment() == nullptr ||
        slot->getAttachment()->getType() != skel::AttachmentType::BoundingBox) {
        return std::nullopt;
    }
    // The static_cast relies on the type check above; keep the two together.
    const auto* box = static_cast<const skel::BoundingBoxAttachment*>(slot->getAttachment());
    if (box->getPointCount() == 0) return std::nullopt;
    std::vector<float> points;
    // The vertices come as a flat list x0, y0, x1, y1 and so on. The point count check above must
    // stay ahead of the reads of points[0] and points[1].
    box->computeWorldVertices(slot->getBone(), points);
    float minX = points[0], maxX = points[0], minY = points[1], maxY = points[1];
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        minX = std::min(minX, points[i]);
        maxX = std::max(maxX, points[i]);
        minY = std::min(minY, points[i + 1]);
        maxY = std::max(maxY, points[i + 1]);
    }
    return node.convertToWorldSpace(Vec2{(minX + maxX) / 2.f, (minY + maxY) / 2.f});
}

}  // namespace

Node* visibleScene() {
    Scene* running = Director::getInstance()->getRunningScene();
    // With nothing running the cast of null gives null, and null is returned below.
    if (auto* transition = dynamic_cast<TransitionScene*>(running)) return transition->getInScene();
    return running;
}

std::optional<Vec2> findNodePoint(Node* root, const std::string& name, float fx, float fy,
                                  std::optional<int> tag) {
    // Only a final '*' is special. Here a lone "*" leaves an empty stem and matches even unnamed
    // nodes, though the script parser refuses that pattern.
    const bool prefix = !name.empty() && name.back() == '*';
    const std::string stem = prefix ? name.substr(0, name.size() - 1) : name;
    std::optional<Vec2> point;
    visitShown(root, [&](Node* node) {
        const std::string& own = node->getName();
        // rfind from position 0 can match only at the very start, so this is a prefix test.
        if (prefix ? own.rfind(stem, 0) != 0 : own != name) return false;
        // A wrong tag goes on with the search instead of ending it, so "answer-btn-*" with tag 1
        // passes over a sibling with tag 0.
        if (tag && node->getTag() != *tag) return false;
        const Size& size = node->getContentSize();
        point = node->convertToWorldSpace(Vec2{size.width * fx, size.height * fy});
        return true;
    });
    return point;
}

std::optional<Vec2> findAreaPoint(Node* root, const std::string& name) {
    std::optional<Vec2> point;
    visitShown(root, [&](Node* node) {
        auto* skeleton = dynamic_cast<skel::SkeletonAnimation*>(node);
        if (skeleton == nullptr) return false;
        point = areaCentre(*skeleton, name);
        // A skeleton without this area leaves the point empty and the walk continues to the next
        // skeleton.
        return point.has_value();
    });
    return point;
}

std::vector<NodeBox> listShownBoxes(Node* root) {
    std::vector<NodeBox> boxes;
    visitShown(root, [&](Node* node) {
        if (node->getName().empty()) return false;
        const Size& size = node->getContentSize();
        // Two opposite corners are converted, and a flipped node may swap them, hence the minimum
        // and the absolute difference: (300,200) and (100,260) give a box at (100,200) of 200 by
        // 60.
        const Vec2 a = node->convertToWorldSpace({0.f, 0.f});
        const Vec2 b = node->convertToWorldSpace({size.width, size.height});
        boxes.push_back({node->getName(), Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                                               std::abs(b.y - a.y))});
        return false;
    });
    return boxes;
}

std::vector<TapTarget> listTapTargets(Node* root) {
    std::vector<TapTarget> targets;
    visitShown(root, [&](Node* node) {
        const Size& size = node->getContentSize();
        if (!node->getName().empty())
            targets.push_back({node->getName(), false,
                               node->convertToWorldSpace(Vec2{size.width * 0.5f, size.height * 0.5f})});
        auto* skeleton = dynamic_cast<skel::SkeletonAnimation*>(node);
        // The name was handled above on its own, so an unnamed skeleton still lists its areas and
        // a named one is listed both as a node and by its areas.
        if (skeleton == nullptr || skeleton->getSkeleton() == nullptr) return false;
        for (const skel::Slot& slot : skeleton->getSkeleton()->getSlots()) {
            const std::string& name = slot.getData().name;
            // Slots without a bounding box at this moment give nullopt and are left out, so the
            // list can change as the animation swaps attachments.
            if (const std::optional<Vec2> centre = areaCentre(*skeleton, name))
                targets.push_back({name, true, *centre});
        }
        return false;
    });
    return targets;
}

}  // namespace eng::host
