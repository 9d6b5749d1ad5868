// ScrollView: dragging, gliding on, range clamping and the scroll bars.
#include "engine/ui/ScrollView.h"

#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/ui/DrawHelpers.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {
namespace {

// Scrolls an inner panel that holds the children behind a clipped view. Touches on the view itself
// and those reported through interceptChildTouch meet in beginTracking, trackMove and endTracking,
// which follow one touch at a time. A drag moves the inner panel and records timed samples; on
// release these give a velocity that update uses up frame by frame. Position changes made through
// the view pass clampPosition, so the content cannot leave its range. The scroll bars are derived
// from the inner panel's size and position on each visit and keep no state.
constexpr float kDragThreshold = 8.f;    // points a finger moves before the content follows
constexpr double kVelocityWindow = 0.1;  // seconds of movement that set the release velocity
constexpr float kMaxVelocity = 5000.f;   // points per second
constexpr float kMinVelocity = 10.f;     // gliding stops below this
constexpr float kDeceleration = 3.f;     // velocity falls by e^-3 per second
constexpr float kBarThickness = 4.f;
constexpr float kBarMargin = 2.f;
constexpr float kMinBarLength = 12.f;
constexpr Color4B kBarColor{128, 128, 128, 180};

double now() {
    return Director::getInstance()->getTotalTime();
}

}  // namespace

ScrollView* ScrollView::create() {
    return initAutoreleased(new ScrollView(), &ScrollView::init);
}

bool ScrollView::init() {
    if (!Layout::init()) return false;
    m_inner = Layout::create();
    if (!m_inner) return false;
    m_inner->setAnchorPoint(Vec2::ZERO);
    // Calls the base version because addChild of this class would already forward to m_inner and
    // try to add the panel to itself.
    Layout::addChild(m_inner.get(), 0);
    setClippingEnabled(true);
    setTouchEnabled(true);
    applyInnerSize();
    return true;
}

// ---- Children -----------------------------------------------------------------------------------

void ScrollView::addChild(Node* child, int localZOrder) {
    // Until init has made the inner panel, children go to the view itself.
    if (m_inner)
        m_inner->addChild(child, localZOrder);
    else
        Layout::addChild(child, localZOrder);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    // The inner panel is a direct child of the view and is removed here; other children belong to
    // the inner panel.
    if (child != nullptr && child->getParent() == this)
        Layout::removeChild(child, cleanup);
    else if (m_inner)
        m_inner->removeChild(child, cleanup);
}

void ScrollView::removeAllChildren() {
    // Only the content is removed; the inner panel stays, so the view can be filled again.
    if (m_inner) m_inner->removeAllChildren();
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    if (m_inner) m_inner->removeAllChildrenWithCleanup(cleanup);
}

// ---- Geometry -----------------------------------------------------------------------------------

void ScrollView::setDirection(Direction direction) {
    m_direction = direction;
    setInnerContainerPosition(getInnerContainerPosition());
}

void ScrollView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    applyInnerSize();
}

void ScrollView::setInnerContainerSize(const Size& size) {
    // The request is kept apart from the applied size. A request of 300 in a view 400 high gives
    // 400, and returns to 300 when the view shrinks to 200.
    m_requestedInnerSize = size;
    applyInnerSize();
}

const Size& ScrollView::getInnerContainerSize() const {
    return m_inner ? m_inner->getContentSize() : Size::ZERO;
}

void ScrollView::applyInnerSize() {
    if (!m_inner) return;
    const Size& view = getContentSize();
    const Size old = m_inner->getContentSize();
    const Size inner(std::max(m_requestedInnerSize.width, view.width),
                     std::max(m_requestedInnerSize.height, view.height));
    // Read before the resize. The top edge is at y + height, so with y = 0 and a height growing
    // from 400 to 1000 the new y is 0 + 400 - 1000 = -600.
    const Vec2 position = m_inner->getPosition();
    // The new size must be set before clampPosition runs, since that reads the range from the
    // inner panel.
    m_inner->setContentSize(inner);
    // Keep the content's top edge in place.
    m_inner->setPosition(clampPosition(Vec2(position.x, position.y + old.height - inner.height)));
}

const Vec2& ScrollView::getInnerContainerPosition() const {
    return m_inner ? m_inner->getPosition() : Vec2::ZERO;
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    if (m_inner) m_inner->setPosition(clampPosition(position));
}

// Needs m_inner to exist; callers check this first. With a view 400 high and content 1000 high, y
// ranges from -600, which shows the top, to 0, which shows the bottom. Content no larger than the
// view is held at 0.
Vec2 ScrollView::clampPosition(const Vec2& position) const {
    const Size& view = getContentSize();
    const Size& inner = m_inner->getContentSize();
    // The minimum with 0 also keeps the lower bound from exceeding the upper one, which std::clamp
    // requires.
    const float minX = std::min(0.f, view.width - inner.width);
    const float minY = std::min(0.f, view.height - inner.height);
    return {std::clamp(position.x, minX, 0.f), std::clamp(position.y, minY, 0.f)};
}

void ScrollView::jumpToTop() {
    // Gliding is stopped first, or the next update would carry the content away from the new
    // position.
    stopGliding();
    setInnerContainerPosition(
        Vec2(getInnerContainerPosition().x, getContentSize().height - getInnerContainerSize().height));
}

void ScrollView::jumpToBottom() {
    stopGliding();
    setInnerContainerPosition(Vec2(getInnerContainerPosition().x, 0.f));
}

void ScrollView::jumpToLeft() {
    stopGliding();
    setInnerContainerPosition(Vec2(0.f, getInnerContainerPosition().y));
}

void ScrollView::jumpToRight() {
    stopGliding();
    setInnerContainerPosition(
        Vec2(getContentSize().width - getInnerContainerSize().width, getInnerContainerPosition().y));
}

Vec2 ScrollView::axisMask() const {
    switch (m_direction) {
        case Direction::NONE:
            return {0.f, 0.f};
        case Direction::VERTICAL:
            return {0.f, 1.f};
        case Direction::HORIZONTAL:
            return {1.f, 0.f};
        case Direction::BOTH:
            return {1.f, 1.f};
    }
    return {0.f, 0.f};
}

// Returns the distance really moved after masking and clamping, which update compares with the
// wanted distance to detect an edge.
Vec2 ScrollView::moveInner(const Vec2& delta) {
    const Vec2 mask = axisMask();
    const Vec2 before = getInnerContainerPosition();
    setInnerContainerPosition(before + Vec2(delta.x * mask.x, delta.y * mask.y));
    return getInnerContainerPosition() - before;
}

// ---- Dragging -----------------------------------------------------------------------------------

void ScrollView::beginTracking(Touch* touch, Widget* pressOwner) {
    // A second finger is ignored while one is tracked, so the two cannot pull the content in
    // different directions.
    if (m_tracking || m_direction == Direction::NONE) return;
    // Putting a finger down catches content that is still gliding.
    stopGliding();
    m_tracking = true;
    m_dragging = false;
    m_touchId = touch->getID();
    m_touchStart = touch->getLocation();
    // Held so that its press can be cancelled if this touch turns into a drag.
    m_pressOwner = pressOwner;
    m_samples.clear();
    m_samples.push_back({now(), touch->getLocation()});
}

void ScrollView::trackMove(Touch* touch) {
    if (!m_tracking || touch->getID() != m_touchId) return;
    if (!m_dragging) {
        const Vec2 mask = axisMask();
        const Vec2 moved = touch->getLocation() - m_touchStart;
        // Only movement along the scrolling axes counts. In a vertical view a move of (30, 5) is
        // masked to (0, 5), and its length of 5 does not start a drag.
        if (Vec2(moved.x * mask.x, moved.y * mask.y).length() < kDragThreshold) return;
        m_dragging = true;
        // The finger scrolls now: whatever it pressed must not click.
        RefPtr<Widget> owner = std::move(m_pressOwner);
        // The local reference keeps the widget alive during the call.
        if (owner) owner->cancelPress();
    }
    // Uses only the latest step, not the distance since the touch began, so the content does not
    // jump by the threshold when dragging starts.
    moveInner(touch->getDelta());
    const double t = now();
    // Samples older than the velocity window are then dropped from the front, but two are kept so
    // that a difference can still be formed.
    m_samples.push_back({t, touch->getLocation()});
    while (m_samples.size() > 2 && m_samples.front().time < t - kVelocityWindow) m_samples.pop_front();
}

void ScrollView::endTracking(Touch* touch, bool glide) {
    if (!m_tracking || touch->getID() != m_touchId) return;
    // Saved before the state is reset, because the decision about gliding below depends on it.
    const bool wasDragging = m_dragging;
    m_tracking = false;
    m_dragging = false;
    m_pressOwner.reset();
    if (!glide || !wasDragging || !m_inertiaEnabled || m_samples.size() < 2) return;
    const double t = now();
    const Sample& first = m_samples.front();
    const Sample& last = m_samples.back();
    if (last.time < t - kVelocityWindow) return;  // the finger rested before letting go
    const double interval = Director::getInstance()->getAnimationInterval();
    // Samples may carry the same time, so at least one frame interval is used to avoid dividing by
    // zero. A move of 30 points in 0.05 seconds gives 600 points per second.
    const float elapsed = static_cast<float>(std::max(last.time - first.time, interval));
    const Vec2 mask = axisMask();
    Vec2 velocity = (last.location - first.location) / elapsed;
    // Each axis is limited by itself, after the axes that do not scroll have been set to zero.
    velocity = Vec2(std::clamp(velocity.x * mask.x, -kMaxVelocity, kMaxVelocity),
                    std::clamp(velocity.y * mask.y, -kMaxVelocity, kMaxVelocity));
    if (velocity.length() < kMinVelocity) return;
    m_velocity = velocity;
    m_gliding = true;
    scheduleUpdate();
}

void ScrollView::stopGliding() {
    if (!m_gliding) return;
    m_gliding = false;
    m_velocity = Vec2::ZERO;
    unscheduleUpdate();
}

void ScrollView::update(float dt) {
    // Gliding may have ended by the time this call arrives; the update is then dropped without
    // moving anything.
    if (!m_gliding) {
        unscheduleUpdate();
        return;
    }
    const Vec2 wanted = m_velocity * dt;
    const Vec2 moved = moveInner(wanted);
    // An edge stops the movement along its axis.
    if (std::abs(moved.x) < std::abs(wanted.x) * 0.5f) m_velocity.x = 0.f;
    // Half the wanted distance is the limit: if 10 points were wanted and 3 were possible, the
    // speed on that axis becomes 0, while 6 keeps it. The other axis glides on.
    if (std::abs(moved.y) < std::abs(wanted.y) * 0.5f) m_velocity.y = 0.f;
    // The exponential makes the decay independent of the frame rate, as two half steps multiply to
    // one full step. From 600 points per second it takes about ln(60) / 3 = 1.4 seconds to reach
    // the minimum.
    m_velocity = m_velocity * std::exp(-kDeceleration * dt);
    if (m_velocity.length() < kMinVelocity) stopGliding();
}

void ScrollView::setInertiaScrollEnabled(bool enabled) {
    m_inertiaEnabled = enabled;
    if (!enabled) stopGliding();
}

void ScrollView::onExit() {
    // Tracking is dropped here so that a view entering the scene again does not wait for the end
    // of an old touch and refuse new ones.
    m_tracking = false;
    m_dragging = false;
    m_pressOwner.reset();
    stopGliding();
    Layout::onExit();
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    if (!Layout::onTouchBegan(touch, event)) return false;
    // The view passes itself as press owner, so a drag that starts on its empty area cancels its
    // own press.
    beginTracking(touch, this);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    // Handlers run by the base class may release the last outside reference to this view, and
    // trackMove still uses its members afterwards.
    RefPtr<ScrollView> keepAlive(this);
    Layout::onTouchMoved(touch, event);
    trackMove(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    RefPtr<ScrollView> keepAlive(this);
    // Tracking is closed before the base class handles the release, so code run from there finds
    // the view no longer dragging.
    endTracking(touch, true);
    Layout::onTouchEnded(touch, event);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    RefPtr<ScrollView> keepAlive(this);
    // A cancelled touch ends the drag where it is, without gliding on.
    endTracking(touch, false);
    Layout::onTouchCancelled(touch, event);
}

bool ScrollView::interceptChildTouch(TouchEventType type, Widget* sender, Touch* touch) {
    // These checks apply to each event, not just the first. A view that cannot scroll reports
    // false and leaves its tracking state untouched.
    if (!isEnabled() || !isTouchEnabled() || m_direction == Direction::NONE) return false;
    switch (type) {
        case TouchEventType::BEGAN:
            // The child that was touched becomes the press owner, so it loses its press once the
            // finger starts to scroll.
            beginTracking(touch, sender);
            break;
        case TouchEventType::MOVED:
            trackMove(touch);
            break;
        case TouchEventType::ENDED:
            endTracking(touch, true);
            break;
        case TouchEventType::CANCELED:
            endTracking(touch, false);
            break;
    }
    return true;
}

// ---- Scroll bars --------------------------------------------------------------------------------

void ScrollView::visit(RenderQueue& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) {
    // The bars are queued after the panel's end-clip command, so they lie above the content and
    // outside this view's own clipping.
    Layout::visit(renderer, parentToWorld, parentFlags);
    if (!m_scrollBarEnabled || !isVisible() || !m_inner) return;
    const AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
    const Size& view = getContentSize();
    const Size& inner = m_inner->getContentSize();
    const Vec2& at = m_inner->getPosition();
    const Vec2 mask = axisMask();
    if (mask.y > 0.f && inner.height > view.height) {
        const float track = view.height - 2 * kBarMargin;
        // The bar takes the same share of the track as the view takes of the content: 396 * 400 /
        // 1000 = 158.4 for a view of 400. The inner std::min keeps the bounds in order when the
        // track is shorter than the minimum bar.
        const float length =
            std::clamp(track * view.height / inner.height, std::min(kMinBarLength, track), track);
        // Runs from 0 at the top to 1 at the bottom. With y = -300 in that example it is (-300 +
        // 600) / 600 = 0.5, which puts the bar's top at 398 - 0.5 * 237.6 = 279.2. The divisor is
        // positive because of the check above.
        const float fromTop = (at.y - (view.height - inner.height)) / (inner.height - view.height);
        const float top = view.height - kBarMargin - fromTop * (track - length);
        detail::queueSolidRect(
            renderer, toWorld,
            Rect(view.width - kBarMargin - kBarThickness, top - length, kBarThickness, length), kBarColor,
            getDisplayedOpacity(), getGlobalZOrder());
    }
    if (mask.x > 0.f && inner.width > view.width) {
        const float track = view.width - 2 * kBarMargin;
        const float length =
            std::clamp(track * view.width / inner.width, std::min(kMinBarLength, track), track);
        // x is 0 at the left end and negative further right, so the sign is turned to get a share
        // from 0 to 1.
        const float fromLeft = -at.x / (inner.width - view.width);
        const float left = kBarMargin + fromLeft * (track - length);
        detail::queueSolidRect(renderer, toWorld, Rect(left, kBarMargin, length, kBarThickness), kBarColor,
                               getDisplayedOpacity(), getGlobalZOrder());
    }
}

}  // namespace eng::ui
