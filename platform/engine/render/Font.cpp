// FreeType faces, glyph rasterisation and text layout.
#include "engine/render/Font.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/services/FileUtils.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

namespace eng {

// ---- UTF-8 --------------------------------------------------------------------------------------

std::u32string decodeUtf8(std::string_view text, bool* invalid) {
    std::u32string out;
    // The byte count is an upper bound, since each code point pushed uses up at least one byte.
    out.reserve(text.size());
    size_t i = 0;
    // Steps over a single byte, so that decoding resumes at the very next one: E2 28 A1 gives
    // U+FFFD, an opening parenthesis and U+FFFD.
    auto bad = [&] {
        out.push_back(U'\uFFFD');
        if (invalid) *invalid = true;
        ++i;
    };
    while (i < text.size()) {
        const auto b0 = static_cast<uint8_t>(text[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        // The leading one bits of the first byte give the sequence length, and the bits after them
        // start the code point. Stray continuation bytes (80 to BF) and F8 to FF match no case and
        // are invalid.
        if ((b0 & 0xE0) == 0xC0) {
            length = 2;
            cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            length = 3;
            cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            length = 4;
            cp = b0 & 0x07;
        } else {
            bad();
            continue;
        }
        // Must come before the loop below, which reads the continuation bytes without a bounds
        // check. E2 82 at the end of the text gives two U+FFFD, one for each byte.
        if (i + length > text.size()) {
            bad();
            continue;
        }
        bool ok = true;
        for (int k = 1; k < length; ++k) {
            const auto b = static_cast<uint8_t>(text[i + k]);
            if ((b & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // `kMin` is indexed by sequence length: C0 80 decodes to 0, below the 0x80 that two bytes
        // must reach, so it is rejected.
        if (!ok || cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            bad();
            continue;
        }
        out.push_back(cp);
        i += length;
    }
    return out;
}

// ---- Faces --------------------------------------------------------------------------------------

FontFace::~FontFace() {
    // The destructor body runs before the members are destroyed, so `m_bytes` still exists while
    // FreeType closes the face. `m_face` is null when loading failed.
    if (m_face) FT_Done_Face(static_cast<FT_Face>(m_face));
}

void FontFace::setSize(int pixelSize) {
    // An FT_Face has one active size, shared by all users of this object, so each method that
    // reads glyphs or metrics selects its size first. Remembering the last one saves the call for
    // runs of text in the same size.
    if (pixelSize == m_currentSize) return;
    FT_Set_Pixel_Sizes(static_cast<FT_Face>(m_face), 0, static_cast<FT_UInt>(pixelSize));
    m_currentSize = pixelSize;
}

const Glyph& FontFace::glyph(char32_t codepoint, int pixelSize) {
    const auto key = std::make_pair(codepoint, pixelSize);
    if (auto it = m_glyphs.find(key); it != m_glyphs.end()) return it->second;
    // The entry goes in before rasterising, so a glyph that fails to load stays cached as an empty
    // one and is not tried again. Elements of a std::map do not move on later insertions, which
    // keeps returned references, and the pointers stored in a TextLayout, valid.
    Glyph& g = m_glyphs[key];
    setSize(pixelSize);
    auto face = static_cast<FT_Face>(m_face);
    g.index = FT_Get_Char_Index(face, codepoint);
    if (FT_Load_Glyph(face, g.index, FT_LOAD_RENDER) != 0) return g;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // FreeType gives the advance in 1/64 pixel, so 640 becomes 10 pixels.
    g.advance = static_cast<int>(slot->advance.x >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return g;  // outline fonts render to grey levels
    g.width = static_cast<int>(bitmap.width);
    g.height = static_cast<int>(bitmap.rows);
    g.coverage.resize(static_cast<size_t>(g.width) * g.height);
    for (int row = 0; row < g.height; ++row) {
        // Copied row by row because the pitch of FreeType's bitmap may differ from its width,
        // while `coverage` is packed. The copy is also needed because the glyph slot is
        // overwritten by the next load.
        std::memcpy(g.coverage.data() + static_cast<size_t>(row) * g.width,
                    bitmap.buffer + row * bitmap.pitch, static_cast<size_t>(g.width));
    }
    return g;
}

int FontFace::kerning(uint32_t left, uint32_t right, int pixelSize) {
    auto face = static_cast<FT_Face>(m_face);
    // Index 0 is both the missing glyph and the value callers pass as `previous` at the start of a
    // line, so neither is kerned.
    if (!FT_HAS_KERNING(face) || left == 0 || right == 0) return 0;
    setSize(pixelSize);
    FT_Vector delta{};
    if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &delta) != 0) return 0;
    return static_cast<int>(delta.x >> 6);
}

int FontFace::ascender(int pixelSize) {
    setSize(pixelSize);
    return static_cast<int>(static_cast<FT_Face>(m_face)->size->metrics.ascender >> 6);
}

int FontFace::lineHeight(int pixelSize) {
    setSize(pixelSize);
    return static_cast<int>(static_cast<FT_Face>(m_face)->size->metrics.height >> 6);
}

FontCache* FontCache::getInstance() {
    return Engine::part<FontCache>(
        EnginePart::Fonts, [] { return new FontCache(); },
        [](void* cache) { delete static_cast<FontCache*>(cache); });
}

FontCache::FontCache() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        engineLog("FontCache: FreeType does not start; text will not be drawn");
        library = nullptr;
    }
    m_library = library;
}

FontCache::~FontCache() {
    // The faces must go before the library: FT_Done_FreeType destroys the faces still open, and
    // the FontFace destructors would then close them a second time.
    m_faces.clear();
    if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

FontFace* FontCache::face(const std::string& fontFile) {
    if (auto it = m_faces.find(fontFile); it != m_faces.end()) return it->second.get();
    // The empty slot is stored first, so each failure below leaves a null that the lookup above
    // returns next time, without another attempt or log line.
    std::unique_ptr<FontFace>& slot = m_faces[fontFile];
    if (!m_library) return nullptr;
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fontFile);
    if (path.empty()) {
        engineLog("FontCache: font %s not found", fontFile.c_str());
        return nullptr;
    }
    auto face = std::unique_ptr<FontFace>(new FontFace());
    face->m_path = path;
    // FT_New_Memory_Face does not copy its input. The bytes live in the heap-allocated FontFace,
    // so they stay in place when the unique_ptr is moved into the slot.
    face->m_bytes = files->getDataFromFile(path);
    FT_Face ftFace = nullptr;
    if (face->m_bytes.empty() ||
        FT_New_Memory_Face(static_cast<FT_Library>(m_library),
                           reinterpret_cast<const FT_Byte*>(face->m_bytes.data()),
                           static_cast<FT_Long>(face->m_bytes.size()), 0, &ftFace) != 0) {
        engineLog("FontCache: font %s cannot be read", fontFile.c_str());
        return nullptr;
    }
    if (!FT_IS_SCALABLE(ftFace)) {
        // `m_face` is not set yet, so the FontFace destructor would not close this face.
        FT_Done_Face(ftFace);
        engineLog("FontCache: font %s is not a scalable font", fontFile.c_str());
        return nullptr;
    }
    face->m_face = ftFace;
    slot = std::move(face);
    return slot.get();
}

// ---- Layout -------------------------------------------------------------------------------------

namespace {

struct Line {
    size_t begin, end;  // [begin, end) in the text
    int width;
};

// Width of text[begin, end) with kerning.
int measure(FontFace& face, const std::u32string& text, size_t begin, size_t end, int size) {
    int width = 0;
    uint32_t previous = 0;
    for (size_t i = begin; i < end; ++i) {
        const Glyph& g = face.glyph(text[i], size);
        width += face.kerning(previous, g.index, size) + g.advance;
        previous = g.index;
    }
    return width;
}

std::vector<Line> breakLines(FontFace& face, const std::u32string& text, const TextStyle& style) {
    std::vector<Line> lines;
    size_t start = 0;
    // The `<=` lets a trailing newline open an empty last line: "a\n" gives the ranges [0, 1) and
    // [2, 2).
    while (start <= text.size()) {
        size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) end = text.size();
        if (style.maxWidth <= 0) {
            lines.push_back({start, end, measure(face, text, start, end, style.pixelSize)});
        } else {
            // Greedy wrapping at spaces; a word wider than the line breaks between characters.
            size_t lineStart = start;
            // The exit test stands at the end, so an empty paragraph still yields one empty line.
            // With 10-pixel characters, no kerning and a wrap width of 50, "abc defg" stops at the
            // "e", goes back to the space and gives "abc" and "defg".
            while (true) {
                size_t lineEnd = lineStart;
                size_t lastSpace = std::u32string::npos;
                int width = 0;
                uint32_t previous = 0;
                while (lineEnd < end) {
                    const Glyph& g = face.glyph(text[lineEnd], style.pixelSize);
                    const int next = width + face.kerning(previous, g.index, style.pixelSize) + g.advance;
                    // The first character is taken even if it is wider than the line, otherwise
                    // the outer loop would not advance. Spaces may run past the edge, so a word
                    // that just fits is not pushed down by the space after it.
                    if (next > style.maxWidth && lineEnd > lineStart && text[lineEnd] != U' ') break;
                    if (text[lineEnd] == U' ') lastSpace = lineEnd;
                    width = next;
                    previous = g.index;
                    ++lineEnd;
                }
                // Without a space in the line, `lineEnd` stays where the width ran out and the
                // word is split there.
                if (lineEnd < end && lastSpace != std::u32string::npos) lineEnd = lastSpace;
                // Measured again because going back to a space drops characters that `width`
                // already counts.
                lines.push_back(
                    {lineStart, lineEnd, measure(face, text, lineStart, lineEnd, style.pixelSize)});
                // Spaces at the break belong to neither line, so the next one starts at a visible
                // character.
                lineStart = lineEnd;
                while (lineStart < end && text[lineStart] == U' ') ++lineStart;
                if (lineStart >= end) break;
            }
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace

TextLayout layoutText(FontFace& face, const std::u32string& text, const TextStyle& style) {
    TextLayout layout;
    if (style.pixelSize <= 0) return layout;
    if (text.empty()) {
        // Empty text still takes up its box, but has no glyphs and a `lineCount` of 0.
        layout.width = std::max(0, style.boxWidth);
        layout.height = std::max(0, style.boxHeight);
        return layout;
    }
    const std::vector<Line> lines = breakLines(face, text, style);
    const int lineHeight = std::max(1, face.lineHeight(style.pixelSize));
    const int ascender = face.ascender(style.pixelSize);
    int textWidth = 0;
    for (const Line& line : lines) textWidth = std::max(textWidth, line.width);
    const int textHeight = lineHeight * static_cast<int>(lines.size());
    layout.width = style.boxWidth > 0 ? style.boxWidth : textWidth;
    layout.height = style.boxHeight > 0 ? style.boxHeight : textHeight;
    layout.lineCount = static_cast<int>(lines.size());

    int top = 0;
    // A box 100 high with 60 of text gives a top of 20 centred and 40 at the bottom. Text higher
    // than the box gives a negative top; the layout keeps such glyphs and `renderLayout` clips
    // them.
    if (style.vAlign == TextVAlignment::CENTER) top = (layout.height - textHeight) / 2;
    if (style.vAlign == TextVAlignment::BOTTOM) top = layout.height - textHeight;
    for (size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        int x = 0;
        if (style.hAlign == TextHAlignment::CENTER) x = (layout.width - line.width) / 2;
        if (style.hAlign == TextHAlignment::RIGHT) x = layout.width - line.width;
        const int baseline = top + static_cast<int>(n) * lineHeight + ascender;
        uint32_t previous = 0;
        for (size_t i = line.begin; i < line.end; ++i) {
            const Glyph& g = face.glyph(text[i], style.pixelSize);
            // The pen moves by the same kerning and advance as in `measure`, so the line ends at
            // the width used to align it.
            x += face.kerning(previous, g.index, style.pixelSize);
            // Glyphs without a bitmap, such as spaces, only move the pen. `top` counts upwards
            // from the baseline while y runs down, so a baseline of 20 and a top of 14 put the
            // bitmap at y 6.
            if (g.width > 0 && g.height > 0) layout.glyphs.push_back({&g, x + g.left, baseline - g.top});
            x += g.advance;
            previous = g.index;
        }
    }
    return layout;
}

Image renderLayout(const TextLayout& layout) {
    Image image;
    if (layout.width <= 0 || layout.height <= 0) return image;
    image.width = layout.width;
    image.height = layout.height;
    image.premultiplied = true;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
    for (const TextLayout::PlacedGlyph& placed : layout.glyphs) {
        const Glyph& g = *placed.glyph;
        for (int row = 0; row < g.height; ++row) {
            const int y = placed.y + row;
            if (y < 0 || y >= image.height) continue;
            for (int col = 0; col < g.width; ++col) {
                const int x = placed.x + col;
                if (x < 0 || x >= image.width) continue;
                const uint8_t c = g.coverage[static_cast<size_t>(row) * g.width + col];
                uint8_t* p = image.pixel(x, y);
                // Where glyph bitmaps overlap, the larger coverage wins: 200 over 100 stays 200,
                // and a zero in one bitmap does not erase its neighbour.
                const uint8_t a = std::max(p[3], c);
                p[0] = p[1] = p[2] = p[3] = a;
            }
        }
    }
    return image;
}

}  // namespace eng
