// Random play for soak runs: from a seed, every 0.3 to 2.5 s of session time, one thing a child could do
// with what the running scene shows (tap a named node or a skeleton's area, tap anywhere, the back key, a
// trip to the background). Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "host/SceneQuery.h"

namespace eng::host {

struct MonkeyAction {
    enum class Kind { Tap, Back, Background, Foreground };
    Kind kind = Kind::Tap;
    Vec2 point;          // Tap: where
    std::string target;  // Tap: the node or area aimed at; empty for a tap anywhere
    bool area = false;
};

class Monkey {
public:
    // Plays from session time `start` for `seconds`. The back key is never pressed while a node named
    // `noBackWhenShown` is shown (the screen where it would end the app); empty allows it everywhere.
    Monkey(uint64_t seed, double start, double seconds, std::string noBackWhenShown);

    // The action due at session time `now` on `scene`, if any. A trip to the background always comes back
    // (1 to 5 s later), even after the play time is over.
    std::optional<MonkeyAction> poll(double now, Node* scene);

private:
    double pause() { return std::uniform_real_distribution<double>(0.3, 2.5)(m_random); }
    MonkeyAction choose(double now, Node* scene);

    std::mt19937_64 m_random;
    double m_end;
    double m_next;
    std::string m_noBackWhenShown;
    std::optional<double> m_foregroundAt;
};

}  // namespace eng::host
