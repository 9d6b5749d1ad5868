// programme-memory: the peak resident memory of the game over the whole Monday road (see
// programme-speed), as the kernel counts it for the process (the JVM's heap and the textures included).
#include "MondayRoad.h"
#include "support/Figure.h"

int main() {
    const tovo::bench::RoadRun run = tovo::bench::runMondayRoad();
    if (!run.ok) return 1;
    tovo::bench::printFigure("programme-memory", static_cast<double>(run.peakKilobytes) / 1024.0,
                             "MB peak RSS", "<=", 160);
    return 0;
}
