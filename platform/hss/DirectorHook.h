// Drives the capture output from the director's frames: one frame's worth of audio per frame.
#pragma once

namespace hss {

// Adds a frame listener that calls CaptureOutput::advance with each frame's dt, so under the virtual clock
// the captured audio lines up with the frames. Returns the listener id (for
// eng::Director::removeFrameListener). Harmless when no capture output is open. Main thread.
int attachCaptureToDirector();

}  // namespace hss
