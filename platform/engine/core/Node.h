// The scene-graph node: children, geometry and transforms, opacity and colour, lifecycle, actions,
// scheduled callbacks and drawing. Main thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class RenderQueue;  // engine/render/RenderQueue.h: what the tree is drawn into
class Action;
class Scene;
class Touch;

// Bits of the `flags` passed down by visit/draw.
inline constexpr uint32_t kFlagTransformDirty = 1u << 0;    // the node-to-world transform changed
inline constexpr uint32_t kFlagContentSizeDirty = 1u << 1;  // the content size changed
inline constexpr uint32_t kFlagOpacityDirty = 1u << 2;      // displayed opacity or colour changed

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // A new empty node (autoreleased), or null when init fails.
    static Node* create();
    // One-time set-up after construction; answers success.
    virtual bool init();
    ~Node() override;

    // ---- Children -------------------------------------------------------------------------------
    // Adds and retains `child`; children draw in order of local z, ties in order of arrival.
    // A child that already has a parent, or null, is refused with an assertion line.
    // A child added to a running node enters the stage at once.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // Removes a direct child; with `cleanup` its actions, scheduled callbacks and pending delays stop
    // (for the whole subtree). A running child exits the stage first.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(std::string_view name, bool cleanup = true);
    // Removes every child with clean-up.
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Removes this node from its parent with clean-up (nothing without a parent).
    void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    // Moves a direct child to another local z-order (it goes last among children of equal z).
    virtual void reorderChild(Node* child, int localZOrder);

    // Children in drawing order.
    const std::vector<Node*>& getChildren() const { return m_children; }
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    // The scene this node is part of, or null.
    Scene* getScene() const;

    // The first direct child with this name, or null.
    Node* getChildByName(std::string_view name) const;
    // The first node below this one with this name, depth-first pre-order in drawing order, or null.
    Node* findDescendantByName(std::string_view name) const;
    // The first direct child with this tag, or null.
    Node* getChildByTag(int tag) const;
    template <class T>
    T* getChildByName(std::string_view name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    // Visits the nodes matching `path`: segments separated by '/', each a regular expression that must
    // match a child's whole name, one level down per segment ("scene-front/grass-[[:digit:]]+").
    // `callback` answers true to stop. An invalid expression logs one line and matches nothing.
    void enumerateChildren(const std::string& path, const std::function<bool(Node*)>& callback) const;

    // ---- Identity -------------------------------------------------------------------------------
    virtual void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    virtual void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }

    // ---- Geometry -------------------------------------------------------------------------------
    // Position of the anchor point in the parent's coordinates (y up).
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }

    // Anchor point as a fraction of the content size ((0, 0) bottom left, (1, 1) top right).
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    // When set, the position names the bottom-left corner and the anchor only centres scale and rotation.
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }

    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale (callers of getScale expect equal scales).
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

    // Rotation in degrees, clockwise, about the anchor point.
    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotation; }
    // Skew angles in degrees: skewX slants vertical lines, skewY horizontal ones.
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return m_skewX; }
    float getSkewY() const { return m_skewY; }

    virtual void setVisible(bool visible);
    bool isVisible() const { return m_visible; }

    // ---- Opacity and colour ---------------------------------------------------------------------
    // Own opacity 0-255. The displayed opacity multiplies in the parent's displayed opacity when the
    // parent cascades (the default), so fading a node fades its subtree.
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_opacity; }
    uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
    virtual void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    // Recomputes the displayed opacity from the parent's and passes it on; renderers may override.
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);

    // Own colour; the displayed colour multiplies in the parent's when the parent cascades colour
    // (off by default).
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return m_color; }
    const Color3B& getDisplayedColor() const { return m_displayedColor; }
    virtual void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return m_cascadeColor; }
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // ---- Z-order --------------------------------------------------------------------------------
    // Order among siblings; negative values draw before the parent itself.
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_localZOrder; }
    // Order across the whole scene: renderers draw lower global z first, ties in visit order.
    virtual void setGlobalZOrder(float z) { m_globalZOrder = z; }
    float getGlobalZOrder() const { return m_globalZOrder; }
    // Arrival stamp used to order siblings of equal local z.
    uint64_t getOrderOfArrival() const { return m_orderOfArrival; }

    // ---- Transforms -----------------------------------------------------------------------------
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    // World point to node coordinates (origin at the node's bottom-left corner).
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // A touch's location in node coordinates.
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle's bounds in the parent's coordinates.
    Rect getBoundingBox() const;

    // ---- Lifecycle ------------------------------------------------------------------------------
    // Entering the stage (the scene became running, or the node was added to a running parent).
    virtual void onEnter();
    // The entry transition has finished.
    virtual void onEnterTransitionDidFinish();
    // The exit transition starts.
    virtual void onExitTransitionDidStart();
    // Leaving the stage.
    virtual void onExit();
    // Stops actions, scheduled callbacks and pending delays of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return m_running; }

    // ---- Actions --------------------------------------------------------------------------------
    // Starts `action` on this node and returns it (null is refused with an assertion line). Actions of a
    // node that is not running, or paused, wait until it runs.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    // Stops the first running action with this tag.
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- Scheduling -----------------------------------------------------------------------------
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    // Per-frame step; does nothing by default.
    virtual void update(float dt);
    // Calls `callback` every frame (interval 0) or every `interval` seconds with the elapsed seconds.
    // Scheduling an existing key replaces its callback and timing.
    void schedule(std::function<void(float)> callback, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    // Calls `callback` once after `delay` seconds.
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Stops every scheduled callback and the per-frame update.
    void unscheduleAllCallbacks();

    // Freezes the node's actions, scheduled callbacks and event listeners (not its children's).
    // Leaving the stage pauses a node and entering resumes it.
    virtual void pause();
    virtual void resume();
    // As pause()/resume() for the actions and scheduled callbacks only: the node's listeners keep
    // answering (a paused level still takes the back key). Actions and callbacks added while paused wait.
    void pauseTimersAndActions();
    void resumeTimersAndActions();
    // True between pause() and resume().
    bool isPaused() const { return m_paused; }

    // ---- Drawing --------------------------------------------------------------------------------
    // Draws the subtree: children with negative local z first, then this node, then the other children.
    // Invisible nodes draw nothing. `parentFlags` carries the kFlag... bits of the parent.
    virtual void visit(RenderQueue& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags);
    // Draws this node alone; nothing by default.
    virtual void draw(RenderQueue& renderer, const AffineTransform& nodeToWorld, uint32_t flags);

protected:
    Node();
    // Flags this node contributes to visit (and clears them).
    uint32_t takeDirtyFlags();
    bool isTransitionFinished() const { return m_transitionFinished; }

private:
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);
    void markTransformDirty();

    std::vector<Node*> m_children;
    Node* m_parent = nullptr;
    std::string m_name;
    int m_tag = INVALID_TAG;

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1.f;
    float m_scaleY = 1.f;
    float m_rotation = 0.f;
    float m_skewX = 0.f;
    float m_skewY = 0.f;
    bool m_ignoreAnchorPointForPosition = false;
    bool m_visible = true;

    uint8_t m_opacity = 255;
    uint8_t m_displayedOpacity = 255;
    bool m_cascadeOpacity = true;
    Color3B m_color;
    Color3B m_displayedColor;
    bool m_cascadeColor = false;

    int m_localZOrder = 0;
    float m_globalZOrder = 0.f;
    uint64_t m_orderOfArrival = 0;

    mutable AffineTransform m_transform;
    mutable bool m_transformDirty = true;
    uint32_t m_dirtyFlags = kFlagTransformDirty | kFlagContentSizeDirty | kFlagOpacityDirty;

    bool m_running = false;
    bool m_paused = false;
    bool m_transitionFinished = false;
};

}  // namespace eng
