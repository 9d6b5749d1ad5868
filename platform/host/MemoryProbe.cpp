// Live heap from the allocator in use, resident size from /proc.
#include "host/MemoryProbe.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#define TOVO_ASAN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVO_ASAN_ALLOCATOR 1
#endif
#endif

#ifdef TOVO_ASAN_ALLOCATOR
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace eng::host {

MemoryUse measureMemory() {
    MemoryUse use;
#ifdef TOVO_ASAN_ALLOCATOR
    use.heapBytes = __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    // Adds the blocks the allocator maps separately to those in its arenas; without `hblkhd`,
    // large allocations such as decoded pictures would be missed.
    use.heapBytes = info.uordblks + info.hblkhd;
#endif
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        unsigned long pages = 0, resident = 0;
        // The first two fields are total and resident size in pages. With 4096-byte pages the
        // factor is 4, so 1000 pages give 4000 KB; if reading fails, `residentKb` stays 0.
        if (std::fscanf(statm, "%lu %lu", &pages, &resident) == 2)
            use.residentKb = resident * (static_cast<size_t>(sysconf(_SC_PAGESIZE)) / 1024);
        std::fclose(statm);
    }
    return use;
}

}  // namespace eng::host
