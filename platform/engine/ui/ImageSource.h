// Where a widget's picture comes from: a PNG/JPEG file through the search paths, or a named frame of a
// loaded sprite sheet.
#pragma once

#include <string>
#include <utility>

namespace eng {
class Sprite;
}

namespace eng::ui {

struct ImageSource {
    enum class Kind { None, File, Frame };
    Kind kind = Kind::None;
    std::string name;

    static ImageSource file(std::string name) { return {Kind::File, std::move(name)}; }
    static ImageSource frame(std::string name) { return {Kind::Frame, std::move(name)}; }
    bool empty() const { return kind == Kind::None; }
    bool operator==(const ImageSource&) const = default;
};

// A new sprite (autoreleased) showing `source`; null for an empty source. A missing file or unknown
// frame gives one log line naming it and an empty sprite. Main thread, GL context current for files.
Sprite* createSprite(const ImageSource& source);

}  // namespace eng::ui
