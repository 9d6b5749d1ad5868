// Thumbnails scaled with a box filter, captions drawn from the engine's glyph cache.
#include "host/ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/render/Font.h"
#include "engine/render/Image.h"

namespace eng::host {
namespace {

// Every cell keeps this width even when its thumbnail is narrower, so the columns stay aligned.
constexpr int kThumbWidth = 240;
// Tall frames are fitted to this height instead (a 64 x 8192 frame would otherwise give thumbnails
// 30,720 pixels high): every thumbnail fits 240 x 480, a 9:18 portrait frame exactly.
constexpr int kMaxThumbHeight = 480;
constexpr int kColumns = 4;
constexpr int kGap = 12;
constexpr int kCaptionSize = 17;
constexpr int kCaptionHeight = 48;
constexpr uint8_t kPaper[4] = {238, 240, 244, 255};
constexpr uint8_t kInk[3] = {40, 44, 52};

// Scales to kThumbWidth wide, or less where the height would pass kMaxThumbHeight, averaging the source
// pixels under each target pixel.
Image thumbnail(const Image& source) {
    // The smaller ratio wins, so both limits hold: 1920 x 1080 takes 0.125 and becomes 240 x 135,
    // while 64 x 8192 takes about 0.0586 and becomes 4 x 480. Frames smaller than the limits are
    // enlarged.
    const double scale = std::min(static_cast<double>(kThumbWidth) / source.width,
                                  static_cast<double>(kMaxThumbHeight) / source.height);
    Image out;
    // Rounding can reach 0 on a very thin frame; the lower bound keeps one pixel, so the divisions
    // by the output size below stay valid.
    out.width = std::clamp(static_cast<int>(std::lround(source.width * scale)), 1, kThumbWidth);
    out.height = std::clamp(static_cast<int>(std::lround(source.height * scale)), 1, kMaxThumbHeight);
    out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    for (int y = 0; y < out.height; ++y) {
        const int y0 = y * source.height / out.height;
        // When enlarging, both bounds can fall on the same source row (100 rows to 240: row 0
        // gives 0 and 0); the max keeps one row in the box, so the pixel count is never zero. y0
        // stays below source.height, so y0 + 1 cannot pass the end.
        const int y1 = std::max(y0 + 1, (y + 1) * source.height / out.height);
        for (int x = 0; x < out.width; ++x) {
            const int x0 = x * source.width / out.width;
            const int x1 = std::max(x0 + 1, (x + 1) * source.width / out.width);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c) sum[c] += source.pixel(sx, sy)[c];
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 4; ++c) out.pixel(x, y)[c] = static_cast<uint8_t>(sum[c] / n);
        }
    }
    return out;
}

// Clips at the right and bottom edges only: `left` and `top` must not be negative.
void blit(Image& sheet, const Image& picture, int left, int top) {
    for (int y = 0; y < picture.height && top + y < sheet.height; ++y)
        for (int x = 0; x < picture.width && left + x < sheet.width; ++x) {
            uint8_t* d = sheet.pixel(left + x, top + y);
            const uint8_t* s = picture.pixel(x, y);
            // Colours are copied without blending and alpha is forced opaque, so transparency in a
            // screenshot does not show in the sheet.
            d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
        }
}

// Draws `text` with its baseline at `baseline`, centred on `centre`.
void drawText(Image& sheet, FontFace& face, const std::string& text, int centre, int baseline) {
    const std::u32string codepoints = decodeUtf8(text);
    // A first pass adds up the advances, because the pen's start depends on the whole width.
    int width = 0;
    for (char32_t cp : codepoints) width += face.glyph(cp, kCaptionSize).advance;
    int pen = centre - width / 2;
    for (char32_t cp : codepoints) {
        const Glyph& g = face.glyph(cp, kCaptionSize);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                // Rows count downwards, so the glyph's top row lies g.top above the baseline.
                const int px = pen + g.left + x, py = baseline - g.top + y;
                if (px < 0 || py < 0 || px >= sheet.width || py >= sheet.height) continue;
                const unsigned a = g.coverage[static_cast<size_t>(y) * g.width + x];
                uint8_t* d = sheet.pixel(px, py);
                // Coverage 0 keeps the paper and 255 gives full ink; 128 on the paper's red gives
                // (40 * 128 + 238 * 127) / 255 = 138. Alpha is left as it was.
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<uint8_t>((kInk[c] * a + d[c] * (255 - a)) / 255);
            }
        pen += g.advance;
    }
}

// A file that cannot be opened gives an empty string; the failure then shows in the decoding
// result.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

bool writeContactSheet(const std::vector<RunReport::Stop>& stops, const std::string& path) {
    struct Cell {
        Image thumb;
        std::string time, level;
    };
    std::vector<Cell> cells;
    for (const RunReport::Stop& stop : stops) {
        const Result<Image> picture = decodeImage(readFile(stop.file), stop.file);
        // Skipped stops get no cell, so the grid closes up without holes.
        if (!picture) continue;
        char time[32];
        std::snprintf(time, sizeof time, "%.1f s", stop.t);
        // Only the thumbnail is kept: one full-size picture at a time.
        cells.push_back({thumbnail(*picture), time, stop.level.empty() ? "(no level)" : stop.level});
    }
    if (cells.empty()) {
        engineLog("contact sheet: no screenshot to show");
        return false;
    }
    // The tallest thumbnail sets the height of every row.
    int thumbHeight = 0;
    for (const Cell& cell : cells) thumbHeight = std::max(thumbHeight, cell.thumb.height);
    // Fewer than four pictures make a narrower sheet. The empty case has returned above, so this
    // is at least 1 and can divide below.
    const int columns = std::min<int>(kColumns, static_cast<int>(cells.size()));
    // Rounds up: 9 cells in 4 columns give 3 rows.
    const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
    const int cellWidth = kThumbWidth + kGap, cellHeight = thumbHeight + kCaptionHeight + kGap;

    Image sheet;
    // Each cell includes the gap after it; the extra one is the left margin, so 4 columns give 4 *
    // 252 + 12 = 1020.
    sheet.width = columns * cellWidth + kGap;
    sheet.height = rows * cellHeight + kGap;
    sheet.pixels.resize(static_cast<size_t>(sheet.width) * sheet.height * 4);
    for (size_t i = 0; i < sheet.pixels.size(); ++i) sheet.pixels[i] = kPaper[i % 4];

    // Without a face the sheet is still written, just without captions.
    FontFace* face = FontCache::getInstance()->face(kDefaultFontFile);
    for (size_t i = 0; i < cells.size(); ++i) {
        const int left = kGap + static_cast<int>(i % columns) * cellWidth;
        const int top = kGap + static_cast<int>(i / columns) * cellHeight;
        blit(sheet, cells[i].thumb, left + (kThumbWidth - cells[i].thumb.width) / 2, top);
        if (face) {
            const int centre = left + kThumbWidth / 2, below = top + cells[i].thumb.height;
            // The baselines lie 19 and 42 pixels below this cell's own thumbnail, inside the 48
            // reserved for captions.
            drawText(sheet, *face, cells[i].time, centre, below + kCaptionSize + 2);
            drawText(sheet, *face, cells[i].level, centre, below + 2 * kCaptionSize + 8);
        }
    }
    return writePNGFile(sheet, path);
}

}  // namespace eng::host
