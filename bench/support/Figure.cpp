// Figure printing and medians for the benchmarks.
#include "support/Figure.h"

#include <algorithm>
#include <cstdio>

namespace tovo::bench {

void printFigure(const std::string& name, double value, const std::string& unit, const std::string& op,
                 double goal) {
    if (op == "none")
        std::printf("%s: %.4g %s (no goal)\n", name.c_str(), value, unit.c_str());
    else
        std::printf("%s: %.4g %s (goal %s %g)\n", name.c_str(), value, unit.c_str(), op.c_str(), goal);
    std::fflush(stdout);
}

// Takes its own copy, so sorting leaves the caller's vector alone. An even count gives the upper
// of the two middle values: {4, 1, 3, 2} sorts to 1, 2, 3, 4 and answers 3. No values give 0.
double medianOf(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace tovo::bench
