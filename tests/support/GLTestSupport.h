// What every GL test shares: one headless view per process (Mesa's software renderer), the director set
// up for it, and frames drawn and read back.
#pragma once

#include "engine/base/Math.h"
#include "engine/render/Image.h"
#include "engine/render/window/SDLGLView.h"

#include <ostream>

namespace eng {
class Node;
// Lets gtest print colours.
void PrintTo(const Color4B& color, std::ostream* out);
}  // namespace eng

namespace tovo::test {

// The process's headless view: a 640x1136 frame, made current on first use; null without GL.
eng::SDLGLView* sharedHeadlessView();

// Starts a fresh engine (Engine::shutdown()) and gives the director the shared view at the 640x1136
// design resolution, a content scale factor of 1 and the GL frame renderer. False when there is no GL
// context.
bool setUpDirectorForGL();
// Drops queued drawing and resets the director.
void tearDownDirectorForGL();

// Sets one pixel of an RGBA8 picture.
void setPixel(eng::Image& image, int x, int y, eng::Color4B color);

// A picture filled with one colour (not premultiplied).
eng::Image solidImage(int width, int height, eng::Color4B color);

// Draws `root` as the whole frame through the frame renderer and reads the frame back.
eng::Image drawAndReadFrame(eng::Node* root);
// The pixel at design point (x, y), origin bottom left, of a frame read back; rgba(1, 2, 3, 4) outside.
eng::Color4B pixelAt(const eng::Image& frame, int x, int y);

}  // namespace tovo::test
