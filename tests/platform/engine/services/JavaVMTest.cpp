// The VM handle while a host starts the VM on a thread of its own: every caller, on any thread, waits for
// the announced start, which runs once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/services/JavaVM.h"

namespace {

TEST(JniHelper, CallersWaitForAnAnnouncedStartWhichRunsOnce) {
    // A stand-in handle: only its value is handed around.
    alignas(JavaVM) static unsigned char storage[sizeof(JavaVM)];
    JavaVM* const vm = reinterpret_cast<JavaVM*>(storage);
    std::atomic<int> waits{0};
    std::thread starter([vm] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        eng::JniHelper::setJavaVM(vm);
    });
    eng::JniHelper::announceStart([&] {
        ++waits;
        starter.join();
    });

    std::vector<std::thread> callers;
    std::atomic<int> sawTheVm{0};
    for (int i = 0; i < 4; ++i) {
        callers.emplace_back([&] {
            if (eng::JniHelper::getJavaVM() == vm) ++sawTheVm;
        });
    }
    EXPECT_EQ(eng::JniHelper::getJavaVM(), vm);
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(sawTheVm.load(), 4);
    EXPECT_EQ(waits.load(), 1);

    // Without an announced start the handle is answered at once.
    eng::JniHelper::setJavaVM(nullptr);
    EXPECT_EQ(eng::JniHelper::getJavaVM(), nullptr);
}

}  // namespace
