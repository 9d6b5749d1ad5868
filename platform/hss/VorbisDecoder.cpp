// Ogg Vorbis decoding over memory with libvorbisfile: callbacks, downmix to mono, loops.
#include "hss/VorbisDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace hss {

// ---- memory callbacks -------------------------------------------------------------------------------

size_t VorbisDecoder::readMemory(void* ptr, size_t size, size_t count, void* source) {
    auto* memory = static_cast<Memory*>(source);
    // Guards the division below, which a zero item size would break.
    if (size == 0) return 0;
    // Only whole items are handed out, as fread does: with 10 bytes left and a size of 4, items is
    // 2 and the position moves by 8. At the end of the data items is 0, which libvorbisfile takes
    // as end of file. The subtraction cannot wrap, because the position never passes the size here
    // or in seekMemory.
    const size_t items = std::min(count, (memory->size - memory->position) / size);
    std::memcpy(ptr, memory->bytes + memory->position, items * size);
    memory->position += items * size;
    return items;
}

int VorbisDecoder::seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* memory = static_cast<Memory*>(source);
    ogg_int64_t base = 0;
    switch (whence) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = static_cast<ogg_int64_t>(memory->position);
            break;
        case SEEK_END:
            base = static_cast<ogg_int64_t>(memory->size);
            break;
        default:
            return -1;
    }
    const ogg_int64_t target = base + offset;
    // A target equal to the size is accepted, since libvorbisfile seeks to the end to learn the
    // length of the data. A refused seek leaves the position where it was.
    if (target < 0 || target > static_cast<ogg_int64_t>(memory->size)) return -1;
    memory->position = static_cast<size_t>(target);
    return 0;
}

long VorbisDecoder::tellMemory(void* source) {
    return static_cast<long>(static_cast<Memory*>(source)->position);
}

// ---- decoder ----------------------------------------------------------------------------------------

VorbisDecoder::VorbisDecoder(const uint8_t* bytes, size_t size) : m_memory{bytes, size, 0} {}

eng::Result<std::unique_ptr<VorbisDecoder>> VorbisDecoder::open(const uint8_t* bytes, size_t size) {
    auto fail = [](const char* why) { return eng::Error{why}; };
    if (bytes == nullptr || size == 0) return fail("no data");
    // The decoder is on the heap before the file is opened because libvorbisfile keeps the address
    // of m_memory as its data source, so the object must stay in place from here on.
    std::unique_ptr<VorbisDecoder> decoder(new VorbisDecoder(bytes, size));
    // The null entry is the close callback: the bytes belong to the caller, so there is nothing to
    // close.
    const ov_callbacks callbacks{&readMemory, &seekMemory, nullptr, &tellMemory};
    const int rc = ov_open_callbacks(&decoder->m_memory, &decoder->m_file, nullptr, 0, callbacks);
    if (rc < 0) {
        // libvorbisfile has already cleaned up after a failed open.
        switch (rc) {
            case OV_ENOTVORBIS:
                return fail("not an Ogg Vorbis stream");
            case OV_EBADHEADER:
                return fail("broken Vorbis header");
            case OV_EVERSION:
                return fail("unsupported Vorbis version");
            default:
                return fail("unreadable Ogg data");
        }
    }
    // Set before the checks below, so that a stream they turn down is still cleared by the
    // destructor; after a failed open the destructor must not call ov_clear.
    decoder->m_opened = true;
    const vorbis_info* info = ov_info(&decoder->m_file, 0);
    if (info == nullptr || info->channels < 1 || info->rate < 1 || info->rate > 384000)
        return fail("unsupported channel count or sample rate");
    decoder->m_rate = static_cast<unsigned>(info->rate);
    decoder->m_channels = info->channels;
    return decoder;
}

VorbisDecoder::~VorbisDecoder() {
    if (m_opened) ov_clear(&m_file);
}

double VorbisDecoder::duration() const {
    // The cast is needed because ov_time_total takes a non-const pointer. Its error codes are
    // negative, so they come out as 0 below.
    const double seconds = ov_time_total(const_cast<OggVorbis_File*>(&m_file), -1);
    return seconds > 0 ? seconds : 0.0;
}

// Hands over the wraps counted by read and starts again from zero, so each wrap is reported once:
// after two wraps the first call gives 2 and the next gives 0.
unsigned VorbisDecoder::takeLoopCount() {
    const unsigned loops = m_loops;
    m_loops = 0;
    return loops;
}

bool VorbisDecoder::rewind() {
    return ov_pcm_seek(&m_file, 0) == 0;
}

// Fills the buffer across as many decoder calls and loop wraps as it takes. A result below
// `frames` means m_ended is set; nothing here clears it, so later calls return 0.
size_t VorbisDecoder::read(float* out, size_t frames) {
    size_t produced = 0;
    // Counted per call of read: 63 holes are skipped, and the 64th ends the stream, so badly
    // damaged data cannot hold the audio thread for long.
    int holes = 0;
    bool emptySinceRewind = false;  // a looping stream that yields nothing must still end
    while (produced < frames && !m_ended) {
        float** pcm = nullptr;
        int section = 0;
        // libvorbisfile may return fewer frames than asked, hence the outer loop. The cap also
        // keeps the conversion to int in range.
        const int want = static_cast<int>(std::min<size_t>(frames - produced, 4096));
        const long got = ov_read_float(&m_file, &pcm, want, &section);
        if (got > 0) {
            // The links of a chained file may differ in channel count, so the count comes from the
            // section just decoded and not from the one stored at open.
            const vorbis_info* info = ov_info(&m_file, section);
            const int channels = info ? info->channels : m_channels;
            float* dst = out + produced;
            if (channels == 1) {
                std::memcpy(dst, pcm[0], static_cast<size_t>(got) * sizeof(float));
            } else if (channels == 2) {
                const float* left = pcm[0];
                const float* right = pcm[1];
                for (long i = 0; i < got; ++i) dst[i] = 0.5f * (left[i] + right[i]);
            } else {
                const float scale = 1.0f / static_cast<float>(channels);
                for (long i = 0; i < got; ++i) {
                    float sum = 0.f;
                    for (int c = 0; c < channels; ++c) sum += pcm[c][i];
                    dst[i] = sum * scale;
                }
            }
            produced += static_cast<size_t>(got);
            emptySinceRewind = false;
        } else if (got == 0) {
            // Zero means the end of the stream. A looping stream goes back to the start, but if it
            // ends again with no frames in between, it stops here instead of rewinding forever.
            if (!m_loop || emptySinceRewind || !rewind()) {
                m_ended = true;
            } else {
                ++m_loops;
                emptySinceRewind = true;
            }
        } else if (got == OV_HOLE && ++holes < 64) {
            continue;  // a gap in the data: decoding goes on after it
        } else {
            m_ended = true;  // a broken link: the stream ends here
        }
    }
    return produced;
}

}  // namespace hss
