// Loopback test servers are reached directly, whatever proxy the environment names.
#pragma once

#include <stdlib.h>

namespace tovo::test {

// Call before any thread that may read the environment is running.
inline void bypassProxiesForLoopback() {
    ::setenv("no_proxy", "127.0.0.1", 1);
    ::setenv("NO_PROXY", "127.0.0.1", 1);
}

}  // namespace tovo::test
