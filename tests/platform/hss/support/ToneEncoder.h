// Ogg Vorbis files of sine tones, encoded on the fly: the fixtures of the kit's tests and benchmarks.
#pragma once

#include <string>

namespace tovo::test::tones {

struct Tone {
    unsigned rate = 44100;
    int channels = 1;  // 1 or 2
    double seconds = 1.0;
    double frequency = 440.0;
    float amplitude = 0.5f;        // the (left) channel's peak
    float rightAmplitude = -1.0f;  // stereo: the right channel's peak; negative: as the left
    float noise = 0.0f;            // peak of white noise added to every channel (fixed seed)
    float quality = 0.4f;          // VBR quality, -0.1 to 1
};

// The bytes of an Ogg Vorbis file holding `tone`; empty when the encoder refuses the parameters.
std::string encodeTone(const Tone& tone);

}  // namespace tovo::test::tones
