// ScrollView: a clipping panel whose content (the inner container, at least as large as the view)
// moves with a dragging finger, vertically, horizontally or both, and glides on after a quick release.
// A drag that starts on a button inside the view scrolls and does not click. Main thread only.
#pragma once

#include "engine/ui/Layout.h"

#include <deque>

namespace eng::ui {

class ScrollView : public Layout {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };

    // A vertical, touch-enabled, clipping view with scroll bars and gliding on. Autoreleased.
    static ScrollView* create();
    bool init() override;

    // Children added to the view go into the inner container (so do removals).
    using Layout::addChild;
    void addChild(Node* child, int localZOrder) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void setDirection(Direction direction);
    Direction getDirection() const { return m_direction; }

    // The node that holds the scrolled content; its origin is the content's bottom-left corner.
    Layout* getInnerContainer() const { return m_inner.get(); }
    // Sizes below the view's size are raised to it. The content's top edge stays where it was.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    // The inner container's position, kept inside the scrollable range: x in [view - inner, 0], y likewise.
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();

    // Thin bars along the right and bottom edges show where the view is, while the content is larger.
    void setScrollBarEnabled(bool enabled) { m_scrollBarEnabled = enabled; }
    bool isScrollBarEnabled() const { return m_scrollBarEnabled; }
    // Gliding on after a quick release, slowing down until it stops.
    void setInertiaScrollEnabled(bool enabled);
    bool isInertiaScrollEnabled() const { return m_inertiaEnabled; }
    // True while a finger drags the content.
    bool isDragging() const { return m_dragging; }
    // True while the content glides on.
    bool isGliding() const { return m_gliding; }

    // The view's size; the inner container grows with it when smaller.
    void setContentSize(const Size& size) override;
    void update(float dt) override;
    void visit(RenderQueue& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) override;
    void onExit() override;

protected:
    ScrollView() = default;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    bool interceptChildTouch(TouchEventType type, Widget* sender, Touch* touch) override;

private:
    struct Sample {
        double time;
        Vec2 location;
    };

    void beginTracking(Touch* touch, Widget* pressOwner);
    void trackMove(Touch* touch);
    void endTracking(Touch* touch, bool glide);
    void stopGliding();
    // Moves the content by `delta` along the allowed axes within range; returns the movement made.
    Vec2 moveInner(const Vec2& delta);
    Vec2 clampPosition(const Vec2& position) const;
    Vec2 axisMask() const;
    void applyInnerSize();

    RefPtr<Layout> m_inner;  // also a child, made by init
    Size m_requestedInnerSize;
    Direction m_direction = Direction::VERTICAL;
    bool m_scrollBarEnabled = true;
    bool m_inertiaEnabled = true;

    bool m_tracking = false;
    bool m_dragging = false;
    int m_touchId = 0;
    Vec2 m_touchStart;
    RefPtr<Widget> m_pressOwner;  // the widget whose press a drag cancels
    std::deque<Sample> m_samples;

    bool m_gliding = false;
    Vec2 m_velocity;
};

}  // namespace eng::ui
