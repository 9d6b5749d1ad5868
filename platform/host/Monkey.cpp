// Random play for soak runs.
#include "host/Monkey.h"

#include <vector>

#include "engine/core/Director.h"

namespace eng::host {

Monkey::Monkey(uint64_t seed, double start, double seconds, std::string noBackWhenShown)
    : m_random(seed), m_end(start + seconds), m_next(start), m_noBackWhenShown(std::move(noBackWhenShown)) {}

std::optional<MonkeyAction> Monkey::poll(double now, Node* scene) {
    // While a return from the background is due, nothing else is played. This comes before the
    // test against `m_end`, so a trip begun just before the end still gets its Foreground. The
    // 1e-9 absorbs rounding in summed frame times.
    if (m_foregroundAt) {
        if (now + 1e-9 < *m_foregroundAt) return std::nullopt;
        m_foregroundAt.reset();
        m_next = now + pause();
        return MonkeyAction{MonkeyAction::Kind::Foreground, {}, {}, false};
    }
    if (now + 1e-9 < m_next || now >= m_end) return std::nullopt;
    m_next = now + pause();
    return choose(now, scene);
}

MonkeyAction Monkey::choose(double now, Node* scene) {
    const std::vector<TapTarget> targets = listTapTargets(scene);
    // Mostly taps on what is shown, so that programmes, the gate and About get played; now and then the
    // back key or a trip to the background.
    const int roll = std::uniform_int_distribution<int>(0, 99)(m_random);
    // Rolls 0 to 79 tap a listed target, each equally likely.
    if (roll < 80 && !targets.empty()) {
        const TapTarget& t = targets[std::uniform_int_distribution<size_t>(0, targets.size() - 1)(m_random)];
        return {MonkeyAction::Kind::Tap, t.point, t.name, t.area};
    }
    // Rolls 80 to 91 tap a random point. Without targets every roll ends here, so
    // `targets.front()` below is valid.
    if (roll < 92 || targets.empty()) {
        const Size size = Director::getInstance()->getVisibleSize();
        const Vec2 point{std::uniform_real_distribution<float>(0.f, size.width)(m_random),
                         std::uniform_real_distribution<float>(0.f, size.height)(m_random)};
        return {MonkeyAction::Kind::Tap, point, {}, false};
    }
    if (roll < 97) {
        // While the named node can be found in the scene, the back key is replaced by a tap on the
        // first target.
        const bool backEndsApp = !m_noBackWhenShown.empty() &&
                                 findNodePoint(scene, m_noBackWhenShown, 0.5f, 0.5f).has_value();
        if (!backEndsApp) return {MonkeyAction::Kind::Back, {}, {}, false};
        return {MonkeyAction::Kind::Tap, targets.front().point, targets.front().name, targets.front().area};
    }
    // Rolls 97 to 99 leave for 1 to 5 seconds; poll then holds back other actions until this time.
    m_foregroundAt = now + std::uniform_real_distribution<double>(1.0, 5.0)(m_random);
    return {MonkeyAction::Kind::Background, {}, {}, false};
}

}  // namespace eng::host
