// resample-images: a 22.05-kHz voice line of the pack played through the sound kit at 44.1 kHz, as the game
// plays it (captured 16-bit mix): the energy above the line's own Nyquist frequency, where only the rate
// converter's images can be, relative to the energy below it.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "hss/Hss.h"
#include "hss/backends/CaptureOutput.h"
#include "support/Figure.h"
#include "tests/platform/hss/support/SignalProbe.h"

namespace {
constexpr const char* kLine = "/res/sounds/en/p-1.ogg";  // a long instruction
constexpr unsigned kOutputRate = 44100;
constexpr unsigned kLineRate = 22050;
}  // namespace

int main() {
    const std::string path = std::string(TOVO_PACK_DIR) + kLine;
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        std::printf("resample-images: failed (no %s; build tovo_pack first)\n", path.c_str());
        return 1;
    }
    hss::setOutputOverride(hss::OutputSettings{hss::OutputKind::Capture, "", true});
    std::unique_ptr<hss::Speaker> speaker(hss::createSpeaker(nullptr));
    if (!speaker->open(kOutputRate, 16, false, 0)) return 1;
    auto* capture = dynamic_cast<hss::CaptureOutput*>(speaker->getOutput());
    hss::Sound* sound =
        speaker->createSound(bytes.data(), hss::kSoundFromMemory | hss::kSoundCopyData, bytes.size());
    if (sound == nullptr || sound->getSourceRate() != kLineRate) {
        std::printf("resample-images: failed (%s is not a %u-Hz sound)\n", path.c_str(), kLineRate);
        return 1;
    }
    speaker->playSound(sound, hss::kPlayAnyFreeChannel);
    capture->advanceBy(sound->getDuration() + 0.1);
    const double images =
        tovo::test::tones::energyAboveRelativeDb(capture->getSamples(), kOutputRate, kLineRate / 2.0);
    tovo::bench::printFigure("resample-images", images, "dB", "<=", -70);
    return 0;
}
