// Static helpers over skeletons and nodes, the selected resource profile, and the wall clock.
#pragma once

#include <cstdint>
#include <string>

// The resource set in use; the game reads only the skeleton scale (its last field).
struct TSelectedResource {
    std::string name;
    float skeletonScale = 1.0f;
};

class UtilsGeneric {
public:
    static TSelectedResource selectedResource;

    // Wall-clock milliseconds since the Unix epoch (real-time clock, truncated).
    static int64_t TimeInMilliseconds();
};
