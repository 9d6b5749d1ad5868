// Writes 16-bit PCM frames to a WAV file whose header is kept valid after every flush.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace hss {

class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter() { close(); }

    // Creates (truncates) `path`; false with one log line when it cannot.
    bool open(const std::string& path, unsigned frequency, unsigned channels);
    bool isOpen() const { return m_file != nullptr; }
    void append(const int16_t* samples, size_t count);
    // Rewrites the header's sizes and flushes, so the file is a complete WAV at this point.
    void flush();
    void close();

private:
    void writeHeader();

    std::FILE* m_file = nullptr;
    std::string m_path;
    unsigned m_frequency = 0;
    unsigned m_channels = 0;
    uint64_t m_dataBytes = 0;
    bool m_failed = false;
};

}  // namespace hss
