// Widget: the base of the interactive nodes. It hit-tests touches in its own rectangle through a
// one-by-one touch listener at scene-graph priority, keeps the enabled, bright and highlighted states,
// and reports touches and clicks to handlers. Main thread only.
#pragma once

// Touch.h first: EventListener.h holds RefPtr<Touch> without including it.
#include "engine/core/Touch.h"

#include "engine/core/EventListener.h"
#include "engine/core/Node.h"
#include "engine/ui/LayoutPass.h"

#include <functional>

namespace eng::ui {

class Widget : public Node, public Layoutable {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    // Handlers get the widget as sender.
    using ClickCallback = std::function<void(Ref* sender)>;
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    // A plain widget: a container that takes no touches until setTouchEnabled(true). Autoreleased.
    static Widget* create();
    bool init() override;
    ~Widget() override;

    // ---- Touches --------------------------------------------------------------------------------
    // A touch-enabled widget claims touches that begin inside it (see hitTest) while it is enabled and
    // shown; a claimed touch is swallowed unless setSwallowTouches(false).
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return m_swallowTouches; }

    // `callback` runs when a touch that began on the widget ends on it (replaces the previous one;
    // an empty function removes it). The widget stays alive while its handlers run.
    void addClickEventListener(ClickCallback callback) { m_clickCallback = std::move(callback); }
    // `callback` runs for every phase of a claimed touch, before the click.
    void addTouchEventListener(TouchCallback callback) { m_touchCallback = std::move(callback); }

    // A disabled widget claims no touches, never clicks and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // The look alone: false shows the disabled look without changing whether touches are taken.
    virtual void setBright(bool bright);
    bool isBright() const { return m_bright; }
    // True while a claimed touch is down inside the widget.
    bool isHighlighted() const { return m_highlighted; }

    // True when `worldPoint` lies inside the widget's content rectangle and inside every clipping
    // ancestor (a widget scrolled out of sight is not hit).
    virtual bool hitTest(const Vec2& worldPoint) const;
    // True when the widget and all its ancestors are visible.
    bool isShownOnStage() const;

    // Ends the current press without a click: a scroll view took the touch over for dragging.
    void cancelPress();

    // True when this widget keeps its children's drawing and hits inside its rectangle.
    virtual bool clipsChildren() const { return false; }

    // Leaving the stage drops a press in progress (its touch will not come back here).
    void onExit() override;

protected:
    Widget() = default;

    // The enabled, bright or highlighted state changed: update the look.
    virtual void onPressStateChanged() {}

    // A touch claimed by a descendant widget; answers true when handled (the search for an interested
    // ancestor stops). Scroll views use it to drag content that is covered by buttons.
    virtual bool interceptChildTouch(TouchEventType type, Widget* sender, Touch* touch);

    // Listener callbacks; derived widgets extend them.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    void setHighlighted(bool highlighted);
    // Whether the current claimed touch may still click.
    bool isPressActive() const { return m_pressActive; }

private:
    void propagateToAncestors(TouchEventType type, Touch* touch);
    void report(TouchEventType type);

    RefPtr<EventListenerTouchOneByOne> m_listener;
    ClickCallback m_clickCallback;
    TouchCallback m_touchCallback;
    bool m_touchEnabled = false;
    bool m_swallowTouches = true;
    bool m_enabled = true;
    bool m_bright = true;
    bool m_highlighted = false;
    bool m_pressActive = false;
};

}  // namespace eng::ui
