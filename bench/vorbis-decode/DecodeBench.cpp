// The sound kit's decoding speed on a 60-s Ogg Vorbis file against the oggdec command on the same file.
// Both are timed in CPU seconds (the kit: this process; oggdec: the child's user and system time);
// the figure is the median of seven paired rounds of oggdec time over kit time.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hss/Hss.h"
#include "hss/backends/CaptureOutput.h"
#include "tests/platform/hss/support/ToneEncoder.h"
#include "support/Figure.h"

extern char** environ;

namespace {

constexpr double kSeconds = 60.0;
constexpr int kRounds = 7;

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

double seconds(const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + tv.tv_usec * 1e-6;
}

// oggdec decoding `path` to nowhere; its CPU seconds, or a negative value when it did not run.
double oggdec(const std::string& path) {
    const char* argv[] = {"oggdec", "--quiet", "--output", "/dev/null", path.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "oggdec", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The kit reading the file's bytes, then decoding and mixing all of it (capture output, nothing kept).
double kit(const std::string& path) {
    const double start = cpuSeconds();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    std::unique_ptr<hss::Speaker> speaker(hss::createSpeaker(nullptr));
    if (!speaker->open(44100, 16, false, 0)) return -1;
    hss::Sound* sound =
        speaker->createSound(data.data(), hss::kSoundFromMemory | hss::kSoundCopyData, data.size());
    hss::Channel* channel = speaker->playSound(sound, hss::kPlayAnyFreeChannel);
    if (channel == nullptr) return -1;
    dynamic_cast<hss::CaptureOutput*>(speaker->getOutput())->advanceBy(kSeconds);
    if (channel->isPlaying()) dynamic_cast<hss::CaptureOutput*>(speaker->getOutput())->advanceBy(0.1);
    return cpuSeconds() - start;
}

}  // namespace

int main() {
    hss::setOutputOverride(hss::OutputSettings{hss::OutputKind::Capture, "", false});
    tovo::test::tones::Tone tone;  // a stereo tone with noise: audio pages of music-like size
    tone.channels = 2;
    tone.seconds = kSeconds;
    tone.amplitude = 0.3f;
    tone.rightAmplitude = 0.2f;
    tone.noise = 0.1f;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tovo-vorbis-decode-" + std::to_string(getpid()) + ".ogg");
    {
        const std::string bytes = tovo::test::tones::encodeTone(tone);
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        const double reference = oggdec(path.string());
        const double ours = kit(path.string());
        if (std::getenv("BENCH_VERBOSE")) std::fprintf(stderr, "oggdec %.3f kit %.3f\n", reference, ours);
        if (reference > 0 && ours > 0) ratios.push_back(reference / ours);
    }
    std::filesystem::remove(path);
    if (ratios.empty()) {
        std::fprintf(stderr, "vorbis-decode: oggdec or the kit did not run\n");
        return 1;
    }
    tovo::bench::printFigure("vorbis-decode", tovo::bench::medianOf(ratios), "x oggdec", ">=", 0.9);
    return 0;
}
