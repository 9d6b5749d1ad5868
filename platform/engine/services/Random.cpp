// Random numbers for the game: one generator, seeded from the clock unless a seed is given.
#include <chrono>
#include <random>
#include <utility>

#include "engine/services/Device.h"

namespace eng {
namespace {

std::mt19937& generator() {
    static std::mt19937 g(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return g;
}

}  // namespace

int random(int min, int max) {
    if (min > max) std::swap(min, max);
    return std::uniform_int_distribution<int>(min, max)(generator());
}

float rand_0_1() {
    // generate_canonical can round up to 1.0 for float; clamp to keep the range half-open.
    const float v = std::uniform_real_distribution<float>(0.f, 1.f)(generator());
    return v < 1.f ? v : 0.f;
}

void setRandomSeed(unsigned seed) { generator().seed(seed); }

}  // namespace eng
