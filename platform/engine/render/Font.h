// Fonts through FreeType: faces loaded once per file, glyphs rasterised once per size, and the text
// layout (lines, wrapping, alignment) that labels draw. Main thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/render/Image.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// The font a label uses when it names none, with Latin and Cyrillic: the system's (fonts-dejavu-core),
// or where there are no system fonts (a browser) the build's TOVO_DEFAULT_FONT_FILE.
#ifdef TOVO_DEFAULT_FONT_FILE
inline constexpr const char* kDefaultFontFile = TOVO_DEFAULT_FONT_FILE;
#else
inline constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
#endif

// Code points of UTF-8 text; each invalid byte becomes U+FFFD and sets `invalid` when given.
std::u32string decodeUtf8(std::string_view text, bool* invalid = nullptr);

struct Glyph {
    int width = 0, height = 0;      // bitmap size in pixels
    int left = 0, top = 0;          // bitmap offset from the pen: right, and up to the bitmap's top row
    int advance = 0;                // pen advance in pixels
    uint32_t index = 0;             // glyph index in the face (kerning)
    std::vector<uint8_t> coverage;  // width x height, rows top to bottom
};

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The glyph of `codepoint` at `pixelSize` (rasterised on first use); the face's missing-glyph box
    // for code points it lacks.
    const Glyph& glyph(char32_t codepoint, int pixelSize);
    // Kerning between two glyph indices at `pixelSize`, in pixels.
    int kerning(uint32_t left, uint32_t right, int pixelSize);
    // Line metrics at `pixelSize`, in pixels.
    int ascender(int pixelSize);
    int lineHeight(int pixelSize);
    const std::string& path() const { return m_path; }

private:
    friend class FontCache;
    FontFace() = default;
    void setSize(int pixelSize);

    std::string m_path;
    std::string m_bytes;     // FreeType reads the face from this memory
    void* m_face = nullptr;  // FT_Face
    int m_currentSize = 0;
    std::map<std::pair<char32_t, int>, Glyph> m_glyphs;
};

class FontCache {
public:
    static FontCache* getInstance();
    // The face of a TrueType/OpenType file (through the search paths), or null with one log line naming
    // the file the first time it is asked for. Faces live as long as the process, so labels and their
    // layouts may keep pointers into them: there is no way to drop them.
    FontFace* face(const std::string& fontFile);

private:
    FontCache();
    ~FontCache();
    void* m_library = nullptr;                                           // FT_Library
    std::unordered_map<std::string, std::unique_ptr<FontFace>> m_faces;  // null: could not be loaded
};

// A laid-out block of text.
struct TextLayout {
    struct PlacedGlyph {
        const Glyph* glyph;
        int x, y;  // bitmap's top-left corner in the block, pixels, y down
    };
    int width = 0, height = 0;  // block size in pixels
    std::vector<PlacedGlyph> glyphs;
    int lineCount = 0;
};

struct TextStyle {
    int pixelSize = 12;
    // Wrap width and block size in pixels; 0 means "as wide/high as the text".
    int maxWidth = 0;
    int boxWidth = 0;
    int boxHeight = 0;
    TextHAlignment hAlign = TextHAlignment::LEFT;
    TextVAlignment vAlign = TextVAlignment::TOP;
};

// Lays out code points: lines at '\n', wrapped at spaces (or inside a word longer than a line) when a
// wrap width is set, each line aligned in the block.
TextLayout layoutText(FontFace& face, const std::u32string& text, const TextStyle& style);

// Rasterises a layout as white premultiplied RGBA (alpha = coverage).
Image renderLayout(const TextLayout& layout);

}  // namespace eng
