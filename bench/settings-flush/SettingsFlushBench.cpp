// settings-flush: one flush of a dozen keys, as a ratio to writing, syncing and renaming the same bytes by hand.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/services/UserDefault.h"
#include "support/Figure.h"

namespace {

// Compares the store's flush with a plain durable file replacement of the same size. The bytes go
// to a temporary file beside the target, are synced, and are then renamed over it, so a reader
// finds either the old content or the new; a short write aborts the benchmark. main flushes the
// store first and feeds the file that results to this function.
void writeByHand(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
    if (std::rename(temp.c_str(), path.c_str()) != 0) std::abort();
    // Syncing the directory makes the rename itself durable, not just the file's content.
    const int dirFd = ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dirFd);
    ::close(dirFd);
}

}  // namespace

int main() {
    char pattern[] = "/tmp/tovo-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    const std::string storePath = (dir / "UserDefault.json").string();
    const std::string handPath = (dir / "hand.json").string();

    // Set before the first getInstance call, so the store works on the temporary file.
    eng::UserDefault::setFilePath(storePath);
    eng::UserDefault* store = eng::UserDefault::getInstance();
    const char* keys[] = {"isDefaultsSet", "configVersion", "adsReady",       "startCounter",
                          "soundEnabled",  "musicEnabled",  "vibroEnabled",   "firstAdsDate",
                          "endAdsDate",    "currentLangKey", "currentLangName", "SOUND_ENABLED"};
    int round = 0;
    // Changes every value on each call: the booleans flip with the round's parity, the integers
    // grow by one and the strings carry the round number. No timed flush therefore meets unchanged
    // data. In round 2, key 0 becomes true, key 1 becomes 3 and key 2 becomes "value-2".
    auto touchAll = [&] {
        ++round;
        for (int i = 0; i < 12; ++i) {
            if (i % 3 == 0) store->setBoolForKey(keys[i], round % 2 == 0);
            else if (i % 3 == 1) store->setIntegerForKey(keys[i], round + i);
            else store->setStringForKey(keys[i], "value-" + std::to_string(round));
        }
    };
    // An untimed first flush creates the file and all the keys.
    touchAll();
    store->flush();

    constexpr int kRuns = 41;
    const double flush = tovo::bench::medianSeconds(kRuns, [&] {
        touchAll();
        store->flush();
    });
    // Taken after the last timed flush; the buffer is cut to the count fread returned.
    const std::string bytes = [&] {
        FILE* f = std::fopen(storePath.c_str(), "rb");
        std::string s(8192, '\0');
        s.resize(std::fread(s.data(), 1, s.size(), f));
        std::fclose(f);
        return s;
    }();
    const double hand = tovo::bench::medianSeconds(kRuns, [&] { writeByHand(handPath, bytes); });

    tovo::bench::printFigure("settings-flush", flush / hand, "x hand-written flush", "<=", 2);
    std::filesystem::remove_all(dir);
    return 0;
}
