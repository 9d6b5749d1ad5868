// Atlas text parser: one statement per line ("page ..." or "region ..."), '#' starts a comment line.
#include "engine/skeleton/Atlas.h"

#include <charconv>

namespace eng::skel {

namespace {

// The page size message in parseAtlas() spells this number out, so the two must change together.
constexpr int kMaxPageSide = 16384;

// Splits a line into whitespace-separated tokens (at most `max`; answers the count, or -1 when more).
int tokenize(std::string_view line, std::string_view* out, int max) {
    int count = 0;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        // Reached when only trailing blanks were left, which must not count as an empty token.
        if (i >= line.size()) break;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Tested only once a further token is found, so a line with exactly `max` tokens still
        // passes. The tokens stored so far stay filled in even when -1 is returned.
        if (count == max) return -1;
        out[count++] = line.substr(start, i - start);
    }
    return count;
}

// The whole token must be a number: "12px" fails because parsing stops at the "p", and a value too
// large for an int fails through `ec`. A minus sign is accepted, so callers check the range
// themselves. `out` may have been written even on failure.
bool toInt(std::string_view token, int& out) {
    const char* end = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(token.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Page images are looked up beside the atlas file: no absolute paths and no way up out of its folder.
bool isPlainRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        // Compares whole segments, so "img/../x.png" is refused while "a..b.png" passes.
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string lineError(int line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

}  // namespace

const AtlasRegion* Atlas::findRegion(std::string_view name) const {
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

// The map's key is a view of the region's own name, so that name must not change once added.
// Moving the unique_ptr into the list leaves the region at the same address, which keeps both key
// and pointer valid. A refused region is destroyed with the parameter.
bool Atlas::addRegion(std::unique_ptr<AtlasRegion> region) {
    if (m_byName.count(region->name)) return false;
    m_byName.emplace(region->name, region.get());
    regions.push_back(std::move(region));
    return true;
}

// Works line by line and stops at the first error, dropping what was built so far. The order of
// statements matters: a region belongs to the page listed most recently before it.
Result<std::shared_ptr<Atlas>> parseAtlas(std::string_view text) {
    auto atlas = std::make_shared<Atlas>();
    int lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Steps over the newline, so text ending in one doesn't produce an extra empty line.
        pos = end + 1;
        ++lineNumber;
        // Accepts Windows line endings, whose carriage return would otherwise stick to the last
        // word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::string_view tok[8];
        int n = tokenize(line, tok, 8);
        // Must come before the check for too many words, so that a comment of any length is
        // skipped. The zero test comes first because tok[0] is empty on a blank line.
        if (n == 0 || tok[0][0] == '#') continue;
        if (n < 0) return Error{lineError(lineNumber, "too many words")};

        if (tok[0] == "page") {
            AtlasPage page;
            // The count includes the keyword itself.
            if (n < 4 || n > 5)
                return Error{lineError(lineNumber, "expected 'page NAME WIDTH HEIGHT [linear|nearest]'")};
            page.name = std::string(tok[1]);
            if (!isPlainRelativePath(page.name)) {
                return Error{lineError(lineNumber, "page image '" + page.name +
                                                  "' must be a relative path inside the atlas folder")};
            }
            if (!toInt(tok[2], page.width) || !toInt(tok[3], page.height) || page.width <= 0 ||
                page.height <= 0 || page.width > kMaxPageSide || page.height > kMaxPageSide) {
                return Error{lineError(lineNumber, "page size must be two whole numbers from 1 to 16384")};
            }
            if (n == 5) {
                if (tok[4] == "nearest")
                    page.linearFilter = false;
                else if (tok[4] != "linear")
                    return Error{lineError(lineNumber, "unknown filter '" + std::string(tok[4]) + "'")};
            }
            for (const AtlasPage& other : atlas->pages) {
                if (other.name == page.name)
                    return Error{lineError(lineNumber, "page '" + page.name + "' listed twice")};
            }
            atlas->pages.push_back(std::move(page));
        } else if (tok[0] == "region") {
            if (atlas->pages.empty()) return Error{lineError(lineNumber, "region before any page")};
            if (n < 6 || n > 7)
                return Error{lineError(lineNumber, "expected 'region NAME X Y WIDTH HEIGHT [rotated]'")};
            auto region = std::make_unique<AtlasRegion>();
            region->name = std::string(tok[1]);
            region->page = static_cast<int>(atlas->pages.size()) - 1;
            if (!toInt(tok[2], region->x) || !toInt(tok[3], region->y) || !toInt(tok[4], region->width) ||
                !toInt(tok[5], region->height)) {
                return Error{lineError(lineNumber, "region bounds must be whole numbers")};
            }
            if (n == 7) {
                if (tok[6] != "rotated")
                    return Error{lineError(lineNumber, "unknown flag '" + std::string(tok[6]) + "'")};
                region->rotated = true;
            }
            const AtlasPage& page = atlas->pages.back();
            // The stored rectangle: turned regions swap their sides on the page.
            const int storedW = region->rotated ? region->height : region->width;
            const int storedH = region->rotated ? region->width : region->height;
            // Subtracting from the page size avoids the overflow that x + storedW could hit with a
            // huge x. On a page 256 wide, a stored width of 64 allows x up to 192. A region larger
            // than the page makes the limit negative, so every x is refused.
            if (region->x < 0 || region->y < 0 || region->width <= 0 || region->height <= 0 ||
                region->x > page.width - storedW || region->y > page.height - storedH) {
                return Error{lineError(lineNumber, "region '" + region->name + "' lies outside its page")};
            }
            // On a page 256 wide, x = 64 with a stored width of 32 gives u = 0.25 and u2 = 0.375.
            region->u = static_cast<float>(region->x) / static_cast<float>(page.width);
            region->v = static_cast<float>(region->y) / static_cast<float>(page.height);
            region->u2 = static_cast<float>(region->x + storedW) / static_cast<float>(page.width);
            region->v2 = static_cast<float>(region->y + storedH) / static_cast<float>(page.height);
            // Copied for the error message, because the region is gone once it has been moved into
            // addRegion().
            std::string name = region->name;
            if (!atlas->addRegion(std::move(region)))
                return Error{lineError(lineNumber, "region '" + name + "' listed twice")};
        } else {
            return Error{lineError(lineNumber, "unknown statement '" + std::string(tok[0]) + "'")};
        }
    }
    // Empty text, or text of comments only, ends up here.
    if (atlas->pages.empty()) return Error{"no page"};
    return atlas;
}

}  // namespace eng::skel
