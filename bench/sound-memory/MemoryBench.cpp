// Resident memory of the sound manager over 10 000 one-shot plays, each ending within its frame:
// the growth from the 100th play to the 10 000th, in percent.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "helpers/sound/SoundFX_HSS.h"
#include "hss/backends/CaptureOutput.h"
#include "tests/platform/hss/support/ToneEncoder.h"
#include "support/Figure.h"

namespace {

constexpr int kPlays = 10000;
constexpr int kBaselinePlay = 100;

// Resident set size in bytes.
double residentBytes() {
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

}  // namespace

int main() {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("tovo-sound-memory-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "res/sounds");
    tovo::test::tones::Tone tone;  // a short click: it ends inside the frame it starts in
    tone.seconds = 0.02;
    tone.frequency = 880.0;
    const std::string bytes = tovo::test::tones::encodeTone(tone);
    std::ofstream(root / "res/sounds/click.ogg", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    eng::UserDefault::setFilePath((root / "UserDefault.json").string());
    eng::FileUtils::getInstance()->setResourceRoot(root.string());
    hss::setOutputOverride(hss::OutputSettings{hss::OutputKind::Capture, "", false});
    ISoundManager* sound = getSoundManager();

    double baseline = 0.0;
    int failed = 0;
    for (int play = 1; play <= kPlays; ++play) {
        if (sound->playFX("click", false, false) == 0) ++failed;
        hss::CaptureOutput::advance(1.0 / 30.0);  // one frame
        if (play == kBaselinePlay) baseline = residentBytes();
    }
    const double final = residentBytes();
    std::filesystem::remove_all(root);
    if (failed > 0 || baseline <= 0) {
        std::fprintf(stderr, "sound-memory: %d plays failed\n", failed);
        return 1;
    }
    tovo::bench::printFigure("sound-memory", (final - baseline) / baseline * 100.0, "%", "<=", 5);
    return 0;
}
