// The parts of UtilsGeneric that need no skeleton: the selected resource profile and the wall clock.
#include <ctime>

#include "helpers/svh-utils/UtilsGeneric.h"

TSelectedResource UtilsGeneric::selectedResource;

int64_t UtilsGeneric::TimeInMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t nanoseconds = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    return nanoseconds / 1000000;
}
