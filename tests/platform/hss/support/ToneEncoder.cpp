// Sine tones through libvorbisenc into an in-memory Ogg stream.
#include "tests/platform/hss/support/ToneEncoder.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include <vorbis/vorbisenc.h>

namespace tovo::test::tones {
namespace {

// Copies header and body at once, since both point into memory of the stream that later calls
// reuse.
void appendPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

}  // namespace

std::string encodeTone(const Tone& tone) {
    if (tone.channels < 1 || tone.channels > 2 || tone.rate == 0 || tone.seconds < 0) return {};
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, tone.channels, static_cast<long>(tone.rate), tone.quality) != 0) {
        vorbis_info_clear(&info);
        return {};
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The serial number is fixed, like the noise seed, so that equal tones give equal bytes.
    ogg_stream_init(&stream, 20240611);

    std::string out;
    ogg_page page;
    {
        ogg_packet header, commentHeader, codeHeader;
        vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &commentHeader);
        // The flush that follows forces the headers out even if their last page isn't full,
        // because Vorbis audio in Ogg must begin on a fresh page.
        ogg_stream_packetin(&stream, &codeHeader);
        while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);
    }

    const auto total = static_cast<long>(std::llround(tone.seconds * tone.rate));
    const float right = tone.rightAmplitude < 0 ? tone.amplitude : tone.rightAmplitude;
    const double step = 2.0 * std::numbers::pi * tone.frequency / tone.rate;
    uint32_t seed = 12345;
    // The top 24 bits of the seed divided by 2^23 lie in [0, 2), so the result lies between -noise
    // and +noise. The seed wraps at 32 bits.
    auto noise = [&seed, &tone] {
        seed = seed * 1664525u + 1013904223u;
        return tone.noise * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    };
    constexpr long kChunk = 1024;
    long written = 0;
    bool ended = false;
    // Runs until the page marked as the last has been copied, not merely until all samples are
    // handed in, as the encoder still holds back audio by then.
    while (!ended) {
        // The last chunk is shorter: 22050 samples make 21 chunks of 1024 and one of 546. The next
        // pass gets 0 and signals the end, as does the first pass for a tone of no length.
        const long n = std::min(kChunk, total - written);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (long i = 0; i < n; ++i) {
                // The phase comes from the position in the whole tone, so the sine runs on without
                // a jump between chunks.
                const float s = static_cast<float>(std::sin(step * static_cast<double>(written + i)));
                buffer[0][i] = tone.amplitude * s + noise();
                if (tone.channels == 2) buffer[1][i] = right * s + noise();
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            written += n;
        } else {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        }
        // One chunk may yield no block or several, so blocks are drawn until the encoder wants
        // more input.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    appendPage(out, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
    }

    // Clears in reverse order of set-up, since the block depends on the encoder state and that
    // state on info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace tovo::test::tones
