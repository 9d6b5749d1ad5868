// Test entry point shared by every test binary; sets the test environment's defaults.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Defaults only: a variable set from outside wins.
    ::setenv("TOVO_SOURCE_DIR", TOVO_SOURCE_DIR_DEFAULT, 0);
    ::setenv("TOVO_BINARY_DIR", TOVO_BINARY_DIR_DEFAULT, 0);
    ::setenv("TOVO_AUDIO", "null", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
