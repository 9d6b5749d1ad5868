// 128 looping Vorbis channels mixed by the sound kit, against decoding the same 128 streams alone with
// libvorbisfile in the same run. Both sides are timed in process CPU seconds; the figure is the median of
// 21 short paired rounds, so the two sides of a pair see the same machine load.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "hss/Hss.h"
#include "hss/backends/CaptureOutput.h"
#include "tests/platform/hss/support/ToneEncoder.h"
#include "support/Figure.h"

namespace {

constexpr int kStreams = 128;
constexpr double kSeconds = 0.5;  // audio mixed (and decoded) per round, per stream
constexpr int kBlock = 1024;      // the mixer's block: decode-only walks the streams in the same steps
constexpr int kRounds = 21;

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

struct Memory {
    const std::string* bytes;
    size_t position;
};

size_t readMemory(void* ptr, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    const size_t items = std::min(count, (m->bytes->size() - m->position) / size);
    std::memcpy(ptr, m->bytes->data() + m->position, items * size);
    m->position += items * size;
    return items;
}
int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->position)
                                                  : static_cast<ogg_int64_t>(m->bytes->size());
    if (base + offset < 0 || base + offset > static_cast<ogg_int64_t>(m->bytes->size())) return -1;
    m->position = static_cast<size_t>(base + offset);
    return 0;
}
long tellMemory(void* source) {
    return static_cast<long>(static_cast<Memory*>(source)->position);
}

// The decoding alone: every stream decoded to floats block by block, looping at its end.
double decodeOnly(const std::vector<std::string>& files) {
    struct Stream {
        Memory memory;
        OggVorbis_File file;
    };
    std::vector<std::unique_ptr<Stream>> streams;
    for (int i = 0; i < kStreams; ++i) {
        auto stream = std::make_unique<Stream>();
        stream->memory = {&files[static_cast<size_t>(i) % files.size()], 0};
        const ov_callbacks callbacks{&readMemory, &seekMemory, nullptr, &tellMemory};
        if (ov_open_callbacks(&stream->memory, &stream->file, nullptr, 0, callbacks) != 0) return 0;
        streams.push_back(std::move(stream));
    }
    const long total = static_cast<long>(kSeconds * 44100);
    volatile float sink = 0;
    const double start = cpuSeconds();
    for (long done = 0; done < total; done += kBlock) {
        for (auto& stream : streams) {
            long want = std::min<long>(kBlock, total - done);
            while (want > 0) {
                float** pcm = nullptr;
                int section = 0;
                const long got = ov_read_float(&stream->file, &pcm, static_cast<int>(want), &section);
                if (got <= 0) {
                    ov_pcm_seek(&stream->file, 0);
                    continue;
                }
                sink = sink + pcm[0][0];
                want -= got;
            }
        }
    }
    const double elapsed = cpuSeconds() - start;
    for (auto& stream : streams) ov_clear(&stream->file);
    return elapsed;
}

// The kit: 128 looping channels mixed by the capture output's audio thread.
double kitMix(const std::vector<std::string>& files) {
    std::unique_ptr<hss::Speaker> speaker(hss::createSpeaker(nullptr));
    if (!speaker->open(44100, 16, false, 0)) return 0;
    auto* capture = dynamic_cast<hss::CaptureOutput*>(speaker->getOutput());
    for (int i = 0; i < kStreams; ++i) {
        const std::string& bytes = files[static_cast<size_t>(i) % files.size()];
        hss::Sound* sound =
            speaker->createSound(bytes.data(), hss::kSoundFromMemory | hss::kSoundCopyData, bytes.size());
        hss::Channel* channel = speaker->playSound(sound, hss::kPlayAnyFreeChannel | hss::kPlayPaused);
        channel->setLoop(true);
        channel->unpause();
    }
    const double start = cpuSeconds();
    capture->advanceBy(kSeconds);
    return cpuSeconds() - start;
}

}  // namespace

int main() {
    hss::setOutputOverride(hss::OutputSettings{hss::OutputKind::Capture, "", false});
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) {
        tovo::test::tones::Tone tone;
        tone.seconds = 0.3 + 0.07 * i;  // every stream loops, at different moments
        tone.frequency = 220.0 * (i + 1);
        tone.amplitude = 0.2f;
        tone.noise = 0.05f;
        files.push_back(tovo::test::tones::encodeTone(tone));
    }
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        const double decode = decodeOnly(files);
        const double mix = kitMix(files);
        if (decode > 0) ratios.push_back(mix / decode);
        if (std::getenv("BENCH_VERBOSE")) std::fprintf(stderr, "decode %.3f mix %.3f\n", decode, mix);
    }
    tovo::bench::printFigure("mix-128", tovo::bench::medianOf(ratios), "x decode-only", "<=", 1.25);
    return 0;
}
