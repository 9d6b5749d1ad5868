// The process's memory as soak runs watch it from hour to hour. Any thread.
#pragma once

#include <cstddef>

namespace eng::host {

struct MemoryUse {
    size_t heapBytes = 0;  // live heap allocations (the sanitizer allocator's count under the sanitizers)
    size_t residentKb = 0;
};

MemoryUse measureMemory();

}  // namespace eng::host
