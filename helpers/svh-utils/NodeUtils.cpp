// NodeUtils: node placement, touch helpers and popup animations.
#include "helpers/svh-utils/NodeUtils.h"

#include <cfloat>

#include "engine/base/Log.h"
#include "engine/core/ActionEase.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Node.h"
#include "engine/core/Touch.h"
#include "engine/render/Sprite.h"
#include "helpers/svh-utils/HitDetectHelper.h"

using eng::Vec2;

// Both ends of the move are converted through the node's present transform and then subtracted, so
// the node's own offset cancels out while its scale and rotation still count: a 10-unit drag over
// a node scaled by 2 gives a delta of 5.
Vec2 NodeUtils::getLocalTouchDelta(eng::Node* node, eng::Touch* touch) {
    if (!ENG_CHECK(node != nullptr && touch != nullptr)) return Vec2::ZERO;
    return node->convertToNodeSpace(touch->getLocation()) -
           node->convertToNodeSpace(touch->getPreviousLocation());
}

void NodeUtils::setPosRelative(eng::Node* node, float xPercent, float yPercent) {
    if (!ENG_CHECK(node != nullptr)) return;
    eng::Node* parent = node->getParent();
    if (!parent) {
        ENG_ASSERT_LOG();
        return;
    }
    const eng::Size& size = parent->getContentSize();
    // Percentages run from 0 to 100, not 0 to 1: (50, 25) in a 400 by 200 parent gives (200, 50).
    // The position is worked out once, so a later resize of the parent needs another call.
    node->setPosition(xPercent * 0.01f * size.width, yPercent * 0.01f * size.height);
}

Vec2 NodeUtils::getClosestPoint(const Vec2 p, const std::vector<Vec2>& points, float maxDistance,
                                int* index) {
    // The answer starts as `p` with index -1, so an empty list and a list with nothing near enough
    // need no branch of their own.
    Vec2 answer = p;
    int found = -1;
    float best = FLT_MAX;
    // Distances are compared squared, which spares a square root for each point. With maxDistance
    // 5 the limit is 25, and a point offset by (3, 4) has d2 = 25 and is not taken.
    const float limit = maxDistance * maxDistance;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec2 d = points[i] - p;
        const float d2 = d.x * d.x + d.y * d.y;
        // The strict comparison with `best` keeps the earlier of two equally near points.
        if (d2 < best && d2 < limit) {
            best = d2;
            found = static_cast<int>(i);
            answer = points[i];
        }
    }
    if (index) *index = found;
    return answer;
}

bool NodeUtils::spriteTouchTest(eng::Sprite* picture, const Vec2 point, bool pixelTest) {
    if (!picture) return false;
    const eng::Size& size = picture->getContentSize();
    // The rectangle starts at (0, 0) because `point` is counted from the picture's corner, not
    // from its anchor. This cheap test comes first, so the pixel test runs just for points inside
    // the content.
    if (!eng::Rect(0.f, 0.f, size.width, size.height).containsPoint(point)) return false;
    if (!pixelTest) return true;
    // The pixel test draws the picture at its own scale, so it takes the offset in scaled units.
    return HitDetectHelper::hitTest(picture,
                                    Vec2(point.x * picture->getScaleX(), point.y * picture->getScaleY()));
}

bool NodeUtils::spriteTouchTest(eng::Sprite* picture, eng::Touch* touch, bool pixelTest) {
    // Both pointers are tested here because the conversion below uses them before the other
    // overload gets to make its own check.
    if (!picture || !touch) return false;
    return spriteTouchTest(picture, picture->convertToNodeSpace(touch->getLocation()), pixelTest);
}

void NodeUtils::showWithScale(eng::Node* node, eng::FiniteTimeAction* then) {
    if (!ENG_CHECK(node != nullptr)) return;
    // The current scale is the one the animation settles at, so it must be read before the node is
    // set to 0, and the node must carry its resting scale when this is called.
    const float s = node->getScale();
    node->setScale(0.f);
    node->setVisible(true);
    // From a resting scale of 1 the node reaches 1.1 after 0.24 s and is back at 1 after 0.30 s,
    // when `then` gets its turn.
    node->runAction(
        eng::Sequence::create(eng::EaseQuadraticActionOut::create(eng::ScaleTo::create(0.24f, s * 1.1f)),
                              eng::EaseQuadraticActionIn::create(eng::ScaleTo::create(0.06f, s)), then));
    node->setOpacity(0);
    // The fade is an action of its own, so it runs beside the scaling and ends at 0.12 s, halfway
    // through the swell.
    node->runAction(eng::FadeTo::create(0.12f, 255));
}

void NodeUtils::hideWithScale(eng::Node* node, eng::FiniteTimeAction* then, float duration,
                              bool removeAfter) {
    if (!ENG_CHECK(node != nullptr)) return;
    const float s = node->getScale();
    // Earlier actions are stopped first, or a show still in progress would go on setting the scale
    // and opacity against this animation.
    node->stopAllActions();
    // `then` stands after the shrink and before the removal or hiding, so it runs while the node
    // is still in its parent.
    std::vector<eng::FiniteTimeAction*> steps = {
        eng::EaseQuarticActionOut::create(eng::ScaleTo::create(duration * 0.3f, s * 1.1f)),
        eng::EaseQuarticActionIn::create(eng::ScaleTo::create(duration * 0.7f, 0.f)),
        then,
    };
    if (removeAfter) {
        steps.push_back(eng::RemoveSelf::create(true));
    } else {
        // Hidden at the starting scale, so that a later show starts from it.
        steps.push_back(eng::Hide::create());
        // The scale is restored after the Hide step, so the jump from 0 back to `s` is not seen.
        steps.push_back(eng::ScaleTo::create(0.f, s));
    }
    node->runAction(eng::Sequence::createWithVector(steps));
    // The fade runs in parallel and is over at 0.9 of the duration, before the shrink ends. For
    // 0.5 s the shrink starts at 0.15 s and the fade lasts from 0.30 s to 0.45 s. A hidden node
    // keeps opacity 0 until something such as showWithScale raises it.
    node->runAction(eng::Sequence::create(eng::DelayTime::create(duration * 0.6f),
                                          eng::FadeTo::create(duration * 0.3f, 0)));
}

eng::Action* NodeUtils::createShake(eng::Node* node) {
    if (!ENG_CHECK(node != nullptr)) return nullptr;
    // The scale is taken when the action is created, not when it runs, so a scale set in between
    // is overwritten by the first swell and does not come back. The whole shake lasts 1.2 s, two
    // rounds of 0.3 s up and 0.3 s down.
    const float s = node->getScale();
    auto* once = eng::Sequence::create(eng::EaseIn::create(eng::ScaleTo::create(0.3f, s * 1.1f), 2.f),
                                       eng::EaseOut::create(eng::ScaleTo::create(0.3f, s), 2.f));
    return eng::Repeat::create(once, 2);
}
