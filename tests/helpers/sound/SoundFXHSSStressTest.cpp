// Plays, stops, natural ends and suspend/resume racing between the main thread and a real-time audio
// thread; afterwards every handle has left the tables exactly once and every kit sound is freed.
#include "ManagerFixture.h"

#include <chrono>
#include <map>
#include <random>
#include <thread>

namespace sound::test {
namespace {

TEST_F(ManagerTest, StressPlaysStopsEndsAndSuspendsAcrossThreads) {
    useOutput(hss::OutputSettings{hss::OutputKind::Null, "", false});  // mixes on its own, in real time
    SoundFX_HSS& sound = manager();
    std::mt19937 random(7);
    std::vector<int> held;
    bool suspended = false;
    int plays = 0;
    for (int step = 0; step < 2000; ++step) {
        const unsigned roll = random() % 100;
        if (roll < 45) {
            const int handle = sound.playFX(roll % 3 ? "tick" : "beep", false, false);
            if (handle != 0) ++plays;
            if (handle != 0 && roll % 2) held.push_back(handle);  // may end before it is stopped
        } else if (roll < 55) {
            const int handle = sound.playFX("hum", true, false);
            if (handle != 0) {
                ++plays;
                held.push_back(handle);
            }
        } else if (roll < 90 && !held.empty()) {
            const size_t pick = random() % held.size();
            int handle = held[pick];
            const int stopped = handle;
            sound.stopFX(&handle);
            EXPECT_EQ(handle, 0);
            EXPECT_FALSE(sound.isSounding(stopped));
            held.erase(held.begin() + static_cast<long>(pick));
        } else if (roll < 95) {
            suspended ? sound.resume() : sound.suspend();
            suspended = !suspended;
        }
        if (step % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    sound.resume();
    for (int& handle : held) sound.stopFX(&handle);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sound.getSoundingCount() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(sound.getSoundingCount(), 0u);
    int last = sound.playFX("hum", true, false);  // frees every sound whose channel has stopped
    sound.stopFX(&last);
    EXPECT_EQ(sound.getSpeaker()->getSoundCount(), 0u);

    // Every play left the tables exactly once: by a stop request or by its natural end.
    std::map<std::string, int> endings;
    for (const char* kind : {"sound.stop", "sound.end"}) {
        for (const std::string& line : traced(kind)) {
            const size_t at = line.find("\"handle\":");
            ++endings[line.substr(at + 9, line.find_first_of(",}", at) - at - 9)];
        }
    }
    EXPECT_GT(plays, 300);
    EXPECT_EQ(endings.size(), static_cast<size_t>(plays + 1));
    for (const auto& [handle, count] : endings) EXPECT_EQ(count, 1) << "handle " << handle;
}

}  // namespace
}  // namespace sound::test
