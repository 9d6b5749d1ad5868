// Prints one benchmark figure in the project's format: "NAME: VALUE UNIT (goal OP VALUE)".
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tovo::bench {

// `op` is "<=" or ">=" (or "none" for a figure without a goal, printed as "(no goal)").
void printFigure(const std::string& name, double value, const std::string& unit, const std::string& op,
                 double goal);

// Median of `runs` timings of `fn`, in seconds (monotonic clock).
template <class Fn>
double medianSeconds(int runs, Fn&& fn);

double medianOf(std::vector<double> values);

template <class Fn>
double medianSeconds(int runs, Fn&& fn) {
    std::vector<double> t;
    t.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return medianOf(std::move(t));
}

// The 30-fps frame budget in seconds.
inline constexpr double kFrameBudget = 1.0 / 30.0;

}  // namespace tovo::bench
