// Value types shared by the renderer and the nodes that draw: vertices, blending, the projection matrix.
#pragma once

#include "engine/base/Math.h"

#include <cstdint>

namespace eng {

// One vertex of a textured, coloured triangle: position in world (design) units, texture coordinates
// (0..1, v = 0 at the picture's top row) and a colour that multiplies the texel. With the default
// premultiplied blending the colour must be premultiplied too (use premultiplied()).
struct TexturedVertex {
    float x = 0.f, y = 0.f;
    float u = 0.f, v = 0.f;
    Color4B color;
};
static_assert(sizeof(TexturedVertex) == 20, "TexturedVertex is uploaded as it is");

// GL blend factors (GL_ONE, GL_SRC_ALPHA, ... values).
struct BlendFunc {
    uint32_t src = 1;       // GL_ONE
    uint32_t dst = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
    constexpr bool operator==(const BlendFunc&) const = default;

    // Premultiplied alpha: the default for every picture (textures are premultiplied on load).
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
    // Additive, multiply and screen blending for premultiplied textures (skeleton slots).
    static const BlendFunc ADDITIVE_PREMULTIPLIED;
    static const BlendFunc MULTIPLY_PREMULTIPLIED;
    static const BlendFunc SCREEN_PREMULTIPLIED;
    // Overwrites the target (blending off).
    static const BlendFunc DISABLE;
};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{1, 0x0303};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{0x0302, 0x0303};
inline constexpr BlendFunc BlendFunc::ADDITIVE{0x0302, 1};
inline constexpr BlendFunc BlendFunc::ADDITIVE_PREMULTIPLIED{1, 1};
inline constexpr BlendFunc BlendFunc::MULTIPLY_PREMULTIPLIED{0x0306,
                                                             0x0303};   // DST_COLOR, ONE_MINUS_SRC_ALPHA
inline constexpr BlendFunc BlendFunc::SCREEN_PREMULTIPLIED{1, 0x0301};  // ONE, ONE_MINUS_SRC_COLOR
inline constexpr BlendFunc BlendFunc::DISABLE{1, 0};

// A colour with its alpha scaled by `opacity` (0-255) and, when `premultiply`, red, green and blue
// multiplied by the resulting alpha.
constexpr Color4B vertexColor(Color3B color, uint8_t opacity, bool premultiply) {
    if (!premultiply) return {color.r, color.g, color.b, opacity};
    auto mul = [opacity](uint8_t c) { return static_cast<uint8_t>((c * opacity + 127) / 255); };
    return {mul(color.r), mul(color.g), mul(color.b), opacity};
}

// Column-major 4x4 matrix, enough for 2D orthographic projections.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Maps [left, right] x [bottom, top] to clip space [-1, 1]^2.
    static constexpr Mat4 ortho(float left, float right, float bottom, float top) {
        Mat4 r;
        r.m[0] = 2.f / (right - left);
        r.m[5] = 2.f / (top - bottom);
        r.m[10] = -1.f;
        r.m[12] = -(right + left) / (right - left);
        r.m[13] = -(top + bottom) / (top - bottom);
        return r;
    }
    constexpr bool operator==(const Mat4&) const = default;
};

// A GL viewport in framebuffer pixels.
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Viewport&) const = default;
};

}  // namespace eng
