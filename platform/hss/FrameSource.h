// A stream of mono float frames at a fixed rate: what a channel mixes (decoder, resampler, decoded PCM).
#pragma once

#include <cstddef>

namespace hss {

// Used under the kit's lock only (by the channel that owns it); not thread-safe on its own.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Writes up to `frames` frames to `out`; fewer only at the end of the stream (then 0 from there on).
    virtual size_t read(float* out, size_t frames) = 0;
    // A looping stream starts again at its end and never ends.
    virtual void setLoop(bool loop) = 0;
    // How many times the stream went back to its start since the last call.
    virtual unsigned takeLoopCount() = 0;
};

}  // namespace hss
