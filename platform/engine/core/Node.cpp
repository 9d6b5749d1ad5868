// The scene-graph node: tree, geometry, opacity, lifecycle and its hooks into the director's
// scheduler, action manager and event dispatcher.
#include "engine/core/Node.h"

#include "engine/base/Log.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"

#include <algorithm>
#include <cmath>
#include <regex>

namespace eng {
namespace {

// Stamps every insertion, including a reorder, so a later arrival has the larger number.
uint64_t g_nextArrival = 1;

Scheduler& scheduler() {
    return *Director::getInstance()->getScheduler();
}
ActionManager& actions() {
    return *Director::getInstance()->getActionManager();
}
EventDispatcher& events() {
    return *Director::getInstance()->getEventDispatcher();
}

// Callbacks run from a loop may add or remove children, which would invalidate iterators into the
// live list. The copy stays fixed and its references keep each node alive until the loop ends.
// Callers recheck the parent where a node may have moved meanwhile.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children) {
    return std::vector<RefPtr<Node>>(children.begin(), children.end());
}

uint8_t multiply(uint8_t a, uint8_t b) {
    // Treats 255 as one, so multiplying by it changes nothing. The product is formed in unsigned
    // and the division truncates: 128 times 128 gives 64.
    return static_cast<uint8_t>(unsigned(a) * unsigned(b) / 255u);
}

}  // namespace

// ---- Construction ---------------------------------------------------------------------------------

Node::Node() = default;

Node* Node::create() {
    return initAutoreleased(new Node(), &Node::init);
}

bool Node::init() {
    return true;
}

Node::~Node() {
    // A child may outlive this node if someone else holds a reference, so its parent pointer is
    // cleared before the release.
    for (Node* child : m_children) {
        child->m_parent = nullptr;
        child->release();
    }
    m_children.clear();
    Director* director = Director::getInstance();
    // Actions, schedules and listeners are registered under this node's address, and the scheduled
    // closures hold it as a plain pointer. They have to go before the memory does.
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
}

// ---- Children -------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    if (!ENG_CHECK(child != nullptr)) return;
    addChild(child, child->m_localZOrder);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!ENG_CHECK(child != nullptr)) return;
    // A node has one parent at a time: it must be removed from the old one before it is added
    // here.
    if (!ENG_CHECK(child->m_parent == nullptr)) return;
    // The walk starts at this node, so adding a node to itself is refused as well as adding one of
    // its ancestors.
    for (const Node* n = this; n; n = n->m_parent) {
        if (!ENG_CHECK(n != child)) return;  // would make a cycle
    }
    // The parent's own reference, given back by detachChild or by the destructor.
    child->retain();
    insertChild(child, localZOrder);
    child->m_parent = this;
    // The local matrix is still right, but the node's place in the world has changed. Only the
    // drawing flag is raised, and the cached matrix is kept.
    child->m_dirtyFlags |= kFlagTransformDirty;
    // The displayed values depend on the parent, so they are derived again here: a child of
    // opacity 128 under a cascading parent displayed at 128 shows at 64.
    child->updateDisplayedOpacity(m_cascadeOpacity ? m_displayedOpacity : 255);
    child->updateDisplayedColor(m_cascadeColor ? m_displayedColor : Color3B::WHITE);
    // The child is fully linked by now, so its onEnter can reach the parent and the scene. Under a
    // parent that is not running it waits for that parent's onEnter.
    if (m_running) {
        child->onEnter();
        // onEnter may have removed the child or moved it elsewhere, hence the second look at its
        // parent.
        if (m_transitionFinished && child->m_parent == this) child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!ENG_CHECK(child != nullptr)) return;
    // Set before insertion, so the tag is already in place if the child's onEnter runs.
    child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!ENG_CHECK(child != nullptr)) return;
    child->setName(name);
    addChild(child, localZOrder);
}

// Shared by addChild and reorderChild, and touches neither the parent pointer nor the reference
// count. With siblings at z -1, 0, 0 and 3, a newcomer at 0 lands just before the 3.
void Node::insertChild(Node* child, int localZOrder) {
    child->m_localZOrder = localZOrder;
    child->m_orderOfArrival = g_nextArrival++;
    // Children stay sorted by local z; a newcomer goes after every sibling of equal z.
    auto at = std::upper_bound(m_children.begin(), m_children.end(), localZOrder,
                               [](int z, const Node* n) { return z < n->m_localZOrder; });
    m_children.insert(at, child);
}

void Node::detachChild(Node* child, bool cleanup) {
    // The parent's reference may be the last one, and the callbacks below may release it. This one
    // keeps the child valid to the end of the method.
    RefPtr<Node> keep(child);
    if (child->m_running) {
        // The exit calls run while the child is still linked, so its handlers can still reach the
        // parent and the scene.
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, actions and schedules remain registered. The onExit of a running child has
    // paused them, and its next onEnter resumes them.
    if (cleanup) child->cleanup();
    // The callbacks above may have moved the child already.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    // A nested removal has already released the parent's reference, so going on would release it
    // twice.
    if (it == m_children.end()) return;
    m_children.erase(it);
    child->m_parent = nullptr;
    // With no parent, the factor is 255 and the node shows its own opacity again. White does the
    // same for colour.
    child->updateDisplayedOpacity(255);
    child->updateDisplayedColor(Color3B::WHITE);
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    // Null or another parent's child is ignored quietly, so a repeated removal does no harm.
    if (child == nullptr || child->m_parent != this) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    // Removes the first match in child order; others with the same tag stay.
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(std::string_view name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    for (auto& child : snapshot(m_children)) {
        // An earlier child's exit handler may have detached this one or given it to another
        // parent. Children added by such handlers are not in the snapshot and stay.
        if (child->m_parent == this) detachChild(child.get(), cleanup);
    }
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, so the node can be destroyed by the time this
    // returns. A caller that still needs it must hold its own reference.
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!ENG_CHECK(child != nullptr && child->m_parent == this)) return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    // Only the position in the list changes: the child is not released and gets no exit or enter
    // calls, so its actions and schedules carry on.
    m_children.erase(it);
    insertChild(child, localZOrder);
}

void Node::setLocalZOrder(int z) {
    // An unchanged order keeps the node's place among its equals (drawing and touch order).
    if (z == m_localZOrder) return;
    // The parent's list is sorted by z, and both insertChild and visit depend on that. A parented
    // node therefore has to be reinserted, not just renumbered.
    if (m_parent)
        m_parent->reorderChild(this, z);
    else
        m_localZOrder = z;
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->m_parent) root = root->m_parent;
    // Null when the topmost node is not a Scene, as in a subtree that has not been added to one
    // yet.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

Node* Node::getChildByName(std::string_view name) const {
    for (Node* child : m_children) {
        if (child->m_name == name) return child;
    }
    return nullptr;
}

// Each child is tested before its subtree, and that subtree before the next sibling. A match deep
// under the first child therefore wins over a direct child further on. The node itself is not
// tested.
Node* Node::findDescendantByName(std::string_view name) const {
    for (Node* child : m_children) {
        if (child->m_name == name) return child;
        if (Node* found = child->findDescendantByName(name)) return found;
    }
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : m_children) {
        if (child->m_tag == tag) return child;
    }
    return nullptr;
}

namespace {

// Depth-first over the path's levels; answers true when the callback asked to stop.
bool enumerateLevel(const Node* node, const std::vector<std::regex>& levels, size_t level,
                    const std::function<bool(Node*)>& callback) {
    // The callback may remove the nodes it is given, so the walk goes over a snapshot at each
    // level.
    for (auto& child : snapshot(node->getChildren())) {
        // The whole name has to match: "enemy" does not accept "enemy1", but "enemy.*" does.
        if (!std::regex_match(child->getName(), levels[level])) continue;
        if (level + 1 == levels.size()) {
            if (callback(child.get())) return true;
        } else if (enumerateLevel(child.get(), levels, level + 1, callback)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void Node::enumerateChildren(const std::string& path, const std::function<bool(Node*)>& callback) const {
    if (path.empty() || !callback) return;
    std::vector<std::regex> levels;
    size_t start = 0;
    // Each part between slashes becomes one level, so "a/b.*" visits the children matching b.* of
    // every child named a. A slash cannot be part of a pattern. The last part sets start past the
    // end, which stops the loop.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // All levels are compiled before the walk begins, so a bad pattern anywhere in the path
        // means that no callback runs.
        try {
            levels.emplace_back(path.substr(start, end - start), std::regex::ECMAScript);
        } catch (const std::regex_error&) {
            engineLog("enumerateChildren: invalid pattern \"%s\" in \"%s\"",
                      path.substr(start, end - start).c_str(), path.c_str());
            return;
        }
        start = end + 1;
    }
    enumerateLevel(this, levels, 0, callback);
}

// ---- Geometry -------------------------------------------------------------------------------------

void Node::markTransformDirty() {
    // Two marks with separate lives: the first is cleared when the matrix is rebuilt, the second
    // when visit takes the flags. Asking for the transform between frames therefore does not hide
    // the change from drawing.
    m_transformDirty = true;
    m_dirtyFlags |= kFlagTransformDirty;
}

void Node::setPosition(const Vec2& position) {
    m_position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    m_anchorPoint = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    // The anchor is a fraction of the size: (0.5, 0.5) of a 200x100 node is the point (100, 50).
    return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    m_ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    m_contentSize = size;
    // The anchor in points moves with the size, so the matrix is out of date even though position
    // and scale are unchanged.
    markTransformDirty();
    m_dirtyFlags |= kFlagContentSizeDirty;
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) {
    setScale(scaleX, m_scaleY);
}
void Node::setScaleY(float scaleY) {
    setScale(m_scaleX, scaleY);
}

void Node::setRotation(float degrees) {
    m_rotation = degrees;
    markTransformDirty();
}

void Node::setSkewX(float degrees) {
    m_skewX = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    m_skewY = degrees;
    markTransformDirty();
}

void Node::setVisible(bool visible) {
    // Visibility does not enter the matrix, so only the drawing flag is raised, and only on a real
    // change.
    if (visible != m_visible) m_dirtyFlags |= kFlagTransformDirty;
    m_visible = visible;
}

// ---- Opacity and colour ---------------------------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    m_opacity = opacity;
    // A parent that does not cascade counts as 255, as does having no parent.
    updateDisplayedOpacity(m_parent && m_parent->m_cascadeOpacity ? m_parent->m_displayedOpacity : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    m_displayedOpacity = multiply(m_opacity, parentOpacity);
    m_dirtyFlags |= kFlagOpacityDirty;
    // The recursion goes on even when this node does not cascade. Its children then receive 255
    // and drop any factor they had before.
    const uint8_t passed = m_cascadeOpacity ? m_displayedOpacity : 255;
    for (Node* child : m_children) child->updateDisplayedOpacity(passed);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    m_cascadeOpacity = enabled;
    // The node's own displayed value comes out the same; the call is made to push the new factor
    // down to the children.
    updateDisplayedOpacity(m_parent && m_parent->m_cascadeOpacity ? m_parent->m_displayedOpacity : 255);
}

void Node::setColor(const Color3B& color) {
    m_color = color;
    updateDisplayedColor(m_parent && m_parent->m_cascadeColor ? m_parent->m_displayedColor : Color3B::WHITE);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    m_displayedColor = {multiply(m_color.r, parentColor.r), multiply(m_color.g, parentColor.g),
                        multiply(m_color.b, parentColor.b)};
    // Colour shares the opacity flag, so a draw method sees either change through the same bit.
    m_dirtyFlags |= kFlagOpacityDirty;
    const Color3B passed = m_cascadeColor ? m_displayedColor : Color3B::WHITE;
    for (Node* child : m_children) child->updateDisplayedColor(passed);
}

void Node::setCascadeColorEnabled(bool enabled) {
    m_cascadeColor = enabled;
    updateDisplayedColor(m_parent && m_parent->m_cascadeColor ? m_parent->m_displayedColor : Color3B::WHITE);
}

// ---- Transforms -----------------------------------------------------------------------------------

const AffineTransform& Node::getNodeToParentTransform() const {
    if (!m_transformDirty) return m_transform;
    // parent <- translate(position) <- rotate <- skew <- scale <- translate(-anchor)
    const Vec2 anchor = getAnchorPointInPoints();
    // When the anchor is ignored, the position names the bottom-left corner, and adding the anchor
    // gives the fixed point of scaling. A 640x1138 layer at (0, 0) with a middle anchor has it at
    // (320, 569). At scale 2 its corner moves to (-320, -569) and its centre stays.
    const Vec2 origin = m_ignoreAnchorPointForPosition ? m_position + anchor : m_position;
    const float rad = degreesToRadians(m_rotation);
    const float c = std::cos(rad);
    const float s = std::sin(rad);
    const AffineTransform rotate{c, -s, s, c, 0.f, 0.f};  // clockwise in a y-up space
    const AffineTransform skew{
        1.f, std::tan(degreesToRadians(m_skewY)), std::tan(degreesToRadians(m_skewX)), 1.f, 0.f, 0.f};
    const AffineTransform scale{m_scaleX, 0.f, 0.f, m_scaleY, 0.f, 0.f};
    AffineTransform t = (m_skewX != 0.f || m_skewY != 0.f) ? rotate * skew * scale : rotate * scale;
    // Translation: origin - M * anchor.
    const Vec2 shifted = t.apply(anchor);
    // The translation is still zero when shifted is computed, so that holds only the rotated and
    // scaled anchor. For anchor (100, 50), scale 2 and position (300, 200), shifted is (200, 100)
    // and the translation (100, 100), which puts the anchor exactly on the position.
    t.tx = origin.x - shifted.x;
    t.ty = origin.y - shifted.y;
    m_transform = t;
    m_transformDirty = false;
    return m_transform;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each parent's matrix goes on the left, so the innermost transform is applied first. The
    // product is built anew on each call, at a cost that grows with the node's depth.
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // The result is measured from the anchor, not the bottom-left corner: node point (120, 60) in
    // a 200x100 node with a middle anchor becomes (20, 10).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    if (!ENG_CHECK(touch != nullptr)) return Vec2::ZERO;
    return convertToNodeSpace(touch->getLocation());
}

Rect Node::getBoundingBox() const {
    // The box is in the parent's coordinates, so boxes of siblings can be compared directly, but
    // those of nodes under different parents cannot.
    return getNodeToParentTransform().applyToRect(Rect(Vec2::ZERO, m_contentSize));
}

// ---- Lifecycle ------------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter: a child added by one of their handlers is then entered by
    // addChild itself, and the m_running test in the loop keeps a node from entering twice.
    m_running = true;
    for (auto& child : snapshot(m_children)) {
        if (child->m_parent == this && !child->m_running) child->onEnter();
    }
    // Runs after the children have entered, and starts whatever was scheduled or run on this node
    // while it was outside a running tree.
    resume();
}

void Node::onEnterTransitionDidFinish() {
    m_transitionFinished = true;
    for (auto& child : snapshot(m_children)) {
        // A child that an earlier handler moved away or stopped is skipped.
        if (child->m_parent == this && child->m_running) child->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    m_transitionFinished = false;
    for (auto& child : snapshot(m_children)) {
        if (child->m_parent == this && child->m_running) child->onExitTransitionDidStart();
    }
}

void Node::onExit() {
    // The node's own timers, actions and listeners stop before any child's exit handler runs.
    pause();
    m_running = false;
    m_transitionFinished = false;
    for (auto& child : snapshot(m_children)) {
        if (child->m_parent == this && child->m_running) child->onExit();
    }
}

void Node::cleanup() {
    // Event listeners are not dropped here; the destructor removes them.
    stopAllActions();
    unscheduleAllCallbacks();
    for (auto& child : snapshot(m_children)) child->cleanup();
}

void Node::pause() {
    pauseTimersAndActions();
    events().pauseEventListenersForTarget(this);
}

void Node::resume() {
    resumeTimersAndActions();
    events().resumeEventListenersForTarget(this);
}

void Node::pauseTimersAndActions() {
    // Remembered so that actions and schedules added during the pause also start paused.
    m_paused = true;
    scheduler().pauseTarget(this);
    actions().pauseTarget(this);
}

void Node::resumeTimersAndActions() {
    m_paused = false;
    scheduler().resumeTarget(this);
    actions().resumeTarget(this);
}

// ---- Actions --------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!ENG_CHECK(action != nullptr)) return nullptr;
    // An action given to a node that is not running is added paused, and the resume in onEnter
    // starts it. Actions can therefore be set up before the node joins a scene.
    actions().addAction(action, this, !m_running || m_paused);
    return action;
}

void Node::stopAction(Action* action) {
    if (action) actions().removeAction(action);
}

void Node::stopAllActions() {
    actions().removeAllActionsFromTarget(this);
}
void Node::stopActionByTag(int tag) {
    actions().removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    actions().removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return actions().getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return actions().getNumberOfRunningActionsInTarget(this);
}

// ---- Scheduling -----------------------------------------------------------------------------------

namespace {

// Keeps the node alive while its callback runs: a callback may remove its own node.
Scheduler::Callback guarded(Node* node, std::function<void(float)> callback) {
    // The closure holds a plain pointer on purpose. A counted reference would keep the node alive
    // as long as its schedule exists, and the destructor, which removes the schedule, would never
    // get to run.
    return [node, callback = std::move(callback)](float dt) {
        RefPtr<Node> keep(node);
        callback(dt);
    };
}

}  // namespace

void Node::scheduleUpdate() {
    scheduler().scheduleUpdate(
        [this](float dt) {
            // Taken for the length of one call, since update may remove this node from its parent.
            RefPtr<Node> keep(this);
            update(dt);
        },
        this, !m_running || m_paused);
}

void Node::unscheduleUpdate() {
    scheduler().unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(std::function<void(float)> callback, const std::string& key) {
    schedule(std::move(callback), 0.f, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    if (!ENG_CHECK(static_cast<bool>(callback))) return;
    // The key and the node together name the schedule, and unschedule and isScheduled look it up
    // by the same pair.
    scheduler().schedule(guarded(this, std::move(callback)), this, interval, Scheduler::kRepeatForever, 0.f,
                         !m_running || m_paused, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    if (!ENG_CHECK(static_cast<bool>(callback))) return;
    scheduler().scheduleOnce(guarded(this, std::move(callback)), this, delay, !m_running || m_paused, key);
}

void Node::unschedule(const std::string& key) {
    scheduler().unschedule(key, this);
}
bool Node::isScheduled(const std::string& key) const {
    return scheduler().isScheduled(key, this);
}
void Node::unscheduleAllCallbacks() {
    scheduler().unscheduleAllForTarget(this);
}

// ---- Drawing --------------------------------------------------------------------------------------

uint32_t Node::takeDirtyFlags() {
    const uint32_t flags = m_dirtyFlags;
    // Reading clears the flags, so a change is reported to one visit and not to the next.
    m_dirtyFlags = 0;
    return flags;
}

void Node::visit(RenderQueue& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) {
    // Returns before the flags are taken, so changes made while hidden are kept for the first
    // visit after the node is shown.
    if (!m_visible) return;
    // A parent's changes affect everything below it, so its flags are merged in and handed down. A
    // child that did not change itself still learns that its ancestor moved.
    const uint32_t flags = parentFlags | takeDirtyFlags();
    const AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
    size_t i = 0;
    // Relies on the children being sorted by z. Those below zero are drawn behind this node, and
    // the second loop goes on from the same index: with children at -1, 0 and 2, the order is -1,
    // the node itself, 0, 2.
    for (; i < m_children.size() && m_children[i]->m_localZOrder < 0; ++i)
        m_children[i]->visit(renderer, toWorld, flags);
    draw(renderer, toWorld, flags);
    for (; i < m_children.size(); ++i) m_children[i]->visit(renderer, toWorld, flags);
}

void Node::draw(RenderQueue&, const AffineTransform&, uint32_t) {}

}  // namespace eng
