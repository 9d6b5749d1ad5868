// WAV file writing for the capture output.
#include "hss/backends/WavWriter.h"

#include <bit>
#include <cstring>

#include "engine/base/Log.h"

namespace hss {
namespace {

static_assert(std::endian::native == std::endian::little, "WAV samples are written in host order");

void put16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

bool WavWriter::open(const std::string& path, unsigned frequency, unsigned channels) {
    close();
    m_file = std::fopen(path.c_str(), "wb");
    if (m_file == nullptr) {
        eng::engineLog("hss: cannot write the capture file %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // Unbuffered: each append is one frame's block, and a failed write is then seen by the append that made it.
    std::setvbuf(m_file, nullptr, _IONBF, 0);
    m_path = path;
    m_frequency = frequency;
    m_channels = channels;
    m_dataBytes = 0;
    m_failed = false;
    writeHeader();
    return true;
}

void WavWriter::writeHeader() {
    // RIFF sizes are 32 bits; a capture longer than that keeps the largest size it can state.
    const uint32_t data =
        m_dataBytes > 0xffffffffu - 36 ? 0xffffffffu - 36 : static_cast<uint32_t>(m_dataBytes);
    uint8_t header[44];
    std::memcpy(header, "RIFF", 4);
    put32(header + 4, 36 + data);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(header + 16, 16);
    put16(header + 20, 1);  // PCM
    put16(header + 22, static_cast<uint16_t>(m_channels));
    put32(header + 24, m_frequency);
    put32(header + 28, m_frequency * m_channels * 2);
    put16(header + 32, static_cast<uint16_t>(m_channels * 2));
    put16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    put32(header + 40, data);
    std::fseek(m_file, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, m_file);
    std::fseek(m_file, 0, SEEK_END);
}

void WavWriter::append(const int16_t* samples, size_t count) {
    if (m_file == nullptr || count == 0) return;
    const size_t written = std::fwrite(samples, sizeof(int16_t), count, m_file);
    if (written != count && !m_failed) {
        m_failed = true;
        eng::engineLog("hss: writing the capture file %s failed: %s", m_path.c_str(), std::strerror(errno));
    }
    // The header states only what reached the file, so a failed write never claims audio that is missing.
    m_dataBytes += written * sizeof(int16_t);
}

void WavWriter::flush() {
    if (m_file == nullptr) return;
    writeHeader();
    std::fflush(m_file);
}

void WavWriter::close() {
    if (m_file == nullptr) return;
    flush();
    std::fclose(m_file);
    m_file = nullptr;
}

}  // namespace hss
