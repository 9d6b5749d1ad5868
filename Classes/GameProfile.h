// The screen and resource profile the game launches with, in one place: the design area, the frame rate,
// the content and skeleton scales and the resource search paths. GameApp applies them in its launch
// order; the tools, tests and benchmarks that show the game's files without a launch call apply().
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace eng {
class GLView;
}

namespace GameProfile {

// The design area, kept 640 units wide (fixed width); the visible height follows the screen's aspect.
inline constexpr float kDesignWidth = 640.f;
inline constexpr float kDesignHeight = 1136.f;
inline constexpr double kFrameInterval = 1.0 / 30.0;
// The scale at which every skeleton is loaded.
inline constexpr float kSkeletonScale = 0.3125f;
// The pictures are drawn at this many pixels per design unit; the value is fixed bit for bit. The
// builtin, not std::bit_cast, which the browser build's C++ library lacks.
inline constexpr float kContentScaleFactor = __builtin_bit_cast(float, std::uint32_t{0x3FF86625});
static_assert(kContentScaleFactor == 1.9406172f);
// Appended in this order after the resource root itself, which the file lookup searches first.
inline constexpr std::array<const char*, 5> kSearchPaths = {"res", "res/txtres", "res/sound", "res/music",
                                                            "res/generic"};

// Leaves the engine as a launch leaves it: the design resolution on `view` (when not null), the frame
// interval, the content scale factor, the skeleton scale, and the search paths the resource root followed
// by kSearchPaths (the root is the caller's: FileUtils::setResourceRoot). Main thread only.
void apply(eng::GLView* view);

}  // namespace GameProfile
