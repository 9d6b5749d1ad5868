// programme-speed: the whole Monday road (boot, selector, Monday, Play, the 275-s programme, back to the
// selector) headless in virtual time with audio capture and trace, as virtual seconds per wall second of
// the whole process (start-up and tear-down included). Median of three runs.
#include "MondayRoad.h"
#include "support/Figure.h"

int main() {
    std::vector<double> speeds;
    for (int i = 0; i < 3; ++i) {
        const tovo::bench::RoadRun run = tovo::bench::runMondayRoad();
        if (!run.ok) return 1;
        speeds.push_back(run.virtualSeconds / run.wallSeconds);
    }
    tovo::bench::printFigure("programme-speed", tovo::bench::medianOf(speeds), "virtual s per wall s",
                             ">=", 100);
    return 0;
}
