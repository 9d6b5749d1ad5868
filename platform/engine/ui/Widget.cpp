// Widget: touch claiming, press states and click reporting.
#include "engine/ui/Widget.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Touch.h"

namespace eng::ui {

// A claimed touch runs from onTouchBegan through moves to an end or a cancel, and m_pressActive
// records whether it may still click. Each phase updates the highlight, reports to the touch
// handler while the press is active, then offers the touch to ancestor widgets. An ancestor can
// take over by calling cancelPress: later phases still travel upward, but the widget's own reports
// and its click stop.
Widget* Widget::create() {
    return initAutoreleased(new Widget(), &Widget::init);
}

bool Widget::init() {
    return Node::init();
}

// The dispatcher drops the listener with the node (Node's destructor).
Widget::~Widget() = default;

// ---- Touch listener -----------------------------------------------------------------------------

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == m_touchEnabled) return;
    m_touchEnabled = enabled;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!enabled) {
        if (m_listener) dispatcher->removeEventListener(m_listener.get());
        m_listener.reset();
        // The press is dropped without a CANCELED report, unlike in cancelPress.
        m_pressActive = false;
        setHighlighted(false);
        return;
    }
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(m_swallowTouches);
    // The lambdas hold a plain pointer: a RefPtr here would form a cycle with m_listener and keep
    // the widget alive.
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    m_listener = listener;
    dispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

void Widget::setSwallowTouches(bool swallow) {
    m_swallowTouches = swallow;
    if (m_listener) m_listener->setSwallowTouches(swallow);
}

// ---- States -------------------------------------------------------------------------------------

void Widget::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    if (!enabled) {
        m_pressActive = false;
        // Written directly, not through setHighlighted, so that onPressStateChanged runs once,
        // after all the states have settled.
        m_highlighted = false;
    }
    onPressStateChanged();
}

void Widget::setBright(bool bright) {
    if (bright == m_bright) return;
    m_bright = bright;
    onPressStateChanged();
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == m_highlighted) return;
    m_highlighted = highlighted;
    onPressStateChanged();
}

void Widget::cancelPress() {
    if (!m_pressActive) return;
    RefPtr<Widget> keepAlive(this);
    // Cleared before the report, so a handler that calls cancelPress again returns at once and the
    // coming touch end cannot click.
    m_pressActive = false;
    setHighlighted(false);
    report(TouchEventType::CANCELED);
}

// ---- Hit test -----------------------------------------------------------------------------------

bool Widget::hitTest(const Vec2& worldPoint) const {
    const Size& size = getContentSize();
    if (!Rect(0, 0, size.width, size.height).containsPoint(convertToNodeSpace(worldPoint))) return false;
    // Each clipping ancestor tests the point in its own space. A button's lower part hanging 20
    // units below its view is refused there, although the button's rectangle contains the point.
    for (const Node* node = getParent(); node != nullptr; node = node->getParent()) {
        const auto* widget = dynamic_cast<const Widget*>(node);
        if (widget == nullptr || !widget->clipsChildren()) continue;
        const Size& clip = widget->getContentSize();
        if (!Rect(0, 0, clip.width, clip.height).containsPoint(widget->convertToNodeSpace(worldPoint)))
            return false;
    }
    return true;
}

bool Widget::isShownOnStage() const {
    for (const Node* node = this; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

// ---- Touch phases -------------------------------------------------------------------------------

bool Widget::onTouchBegan(Touch* touch, Event*) {
    if (!m_enabled || !m_touchEnabled || !isShownOnStage() || !hitTest(touch->getLocation())) return false;
    RefPtr<Widget> keepAlive(this);  // handlers may remove the widget
    m_pressActive = true;
    setHighlighted(true);
    report(TouchEventType::BEGAN);
    propagateToAncestors(TouchEventType::BEGAN, touch);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    RefPtr<Widget> keepAlive(this);
    if (m_pressActive) {
        // Sliding off removes the highlight but keeps the press, so sliding back restores it and a
        // release inside still clicks.
        setHighlighted(m_enabled && hitTest(touch->getLocation()));
        report(TouchEventType::MOVED);
    }
    propagateToAncestors(TouchEventType::MOVED, touch);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    RefPtr<Widget> keepAlive(this);
    const bool wasActive = m_pressActive;
    // Decided before any handler runs: an ENDED handler or an ancestor that moves or disables the
    // widget no longer changes the outcome.
    const bool clicked = wasActive && m_enabled && hitTest(touch->getLocation());
    m_pressActive = false;
    setHighlighted(false);
    if (wasActive) report(TouchEventType::ENDED);
    propagateToAncestors(TouchEventType::ENDED, touch);
    if (clicked && m_clickCallback) {
        const ClickCallback callback = m_clickCallback;  // the handler may replace itself
        callback(this);
    }
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    RefPtr<Widget> keepAlive(this);
    const bool wasActive = m_pressActive;
    m_pressActive = false;
    setHighlighted(false);
    if (wasActive) report(TouchEventType::CANCELED);
    propagateToAncestors(TouchEventType::CANCELED, touch);
}

void Widget::onExit() {
    m_pressActive = false;
    setHighlighted(false);
    Node::onExit();
}

bool Widget::interceptChildTouch(TouchEventType, Widget*, Touch*) {
    return false;
}

void Widget::propagateToAncestors(TouchEventType type, Touch* touch) {
    // The nearest ancestor is asked first, and nodes that are not widgets are passed over.
    for (Node* node = getParent(); node != nullptr; node = node->getParent()) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget != nullptr && widget->interceptChildTouch(type, this, touch)) return;
    }
}

void Widget::report(TouchEventType type) {
    if (!m_touchCallback) return;
    // The copy keeps the running function alive if the handler replaces or removes
    // m_touchCallback.
    const TouchCallback callback = m_touchCallback;
    callback(this, type);
}

}  // namespace eng::ui
