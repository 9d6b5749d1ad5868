// Screenshots: the frame read back from the GL framebuffer and written as PNG. Main thread, GL context
// current.
#pragma once

#include "engine/render/Image.h"
#include "engine/render/RenderTypes.h"

#include <string>

namespace eng::screenshot {

// Pixels of the bound framebuffer inside `area` (pixels, origin bottom left) as a picture with rows
// top to bottom; empty when the area is empty or no GL context is current.
Image readFramebuffer(const Viewport& area);

// Draws the director's running scene (without presenting it) and reads the whole frame back.
Image captureFrame();

// captureFrame() written to `path` as PNG; false with one log line on failure.
bool saveFrame(const std::string& path);

}  // namespace eng::screenshot
