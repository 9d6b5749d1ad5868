// Decodes an Ogg Vorbis file held in memory into mono float frames at the file's own rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "engine/base/Result.h"
#include "hss/FrameSource.h"

namespace hss {

// Channels beyond the first are averaged into one (stereo L and R each count half). A chained file keeps
// the rate of its first link.
class VorbisDecoder final : public FrameSource {
public:
    // Opens a stream over `bytes` (not copied: they must outlive the decoder), or says why the bytes are
    // not a Vorbis stream we can read.
    static eng::Result<std::unique_ptr<VorbisDecoder>> open(const uint8_t* bytes, size_t size);
    ~VorbisDecoder() override;
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    size_t read(float* out, size_t frames) override;
    void setLoop(bool loop) override { m_loop = loop; }
    unsigned takeLoopCount() override;

    unsigned rate() const { return m_rate; }
    int channels() const { return m_channels; }
    // Length in seconds (0 when the file does not say).
    double duration() const;

private:
    struct Memory {
        const uint8_t* bytes;
        size_t size;
        size_t position;
    };

    VorbisDecoder(const uint8_t* bytes, size_t size);
    bool rewind();
    static size_t readMemory(void* ptr, size_t size, size_t count, void* source);
    static int seekMemory(void* source, ogg_int64_t offset, int whence);
    static long tellMemory(void* source);

    Memory m_memory;
    OggVorbis_File m_file{};
    bool m_opened = false;
    bool m_loop = false;
    bool m_ended = false;
    unsigned m_rate = 0;
    int m_channels = 0;
    unsigned m_loops = 0;
};

}  // namespace hss
