// Scene-file parsing: simdjson's DOM, then a strict walk that checks every key and value.
#include "engine/scene/SceneParser.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>

namespace eng {
namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

constexpr std::string_view kFormatName = "tovo-scene";
constexpr int64_t kFormatVersion = 1;
// JSON levels: each node level is an object inside a "children" array, plus a few levels of
// property objects and arrays below the deepest node.
constexpr size_t kMaxJsonDepth = 2 * kMaxSceneDepth + 8;

constexpr float kMaxCoordinate = 1e6f;  // positions, sizes, margins (points)
constexpr float kMaxScale = 1e3f;
constexpr float kMaxRotation = 1e6f;
constexpr float kMaxPercent = 1e3f;
constexpr float kMaxFontSize = 1e3f;
constexpr size_t kMaxNameBytes = 1024;
constexpr size_t kMaxTextBytes = 64 * 1024;

const char* typeNameOf(SceneNodeType type) {
    switch (type) {
        case SceneNodeType::Node:
            return "node";
        case SceneNodeType::Picture:
            return "picture";
        case SceneNodeType::Button:
            return "button";
        case SceneNodeType::Text:
            return "text";
        case SceneNodeType::Panel:
            return "panel";
        case SceneNodeType::ScrollView:
            return "scrollview";
        case SceneNodeType::Custom:
            return "custom";
    }
    return "?";
}

std::optional<SceneNodeType> typeFromName(std::string_view name) {
    for (SceneNodeType type :
         {SceneNodeType::Node, SceneNodeType::Picture, SceneNodeType::Button, SceneNodeType::Text,
          SceneNodeType::Panel, SceneNodeType::ScrollView, SceneNodeType::Custom}) {
        if (name == typeNameOf(type)) return type;
    }
    return std::nullopt;
}

// Walks the DOM; the first fault is kept in `m_error` and every function answers false from then on.
class Walker {
public:
    bool document(element root, SceneDocument& out);
    const std::string& error() const { return m_error; }

private:
    bool fail(const std::string& path, const std::string& message) {
        if (m_error.empty()) m_error = path + ": " + message;
        return false;
    }

    // ---- Values ---------------------------------------------------------------------------------
    bool objectOf(element value, const std::string& path, object& out);
    // Checks that an object has no key twice and only keys from `allowed`.
    bool checkKeys(object obj, const std::string& path, std::initializer_list<std::string_view> allowed,
                   const char* what);
    bool number(element value, const std::string& path, float min, float max, float& out);
    bool integer(element value, const std::string& path, int64_t min, int64_t max, int64_t& out);
    bool boolean(element value, const std::string& path, bool& out);
    bool string(element value, const std::string& path, size_t maxBytes, bool allowEmpty, std::string& out);
    bool numbers(element value, const std::string& path, size_t count, float min, float max, float* out);
    bool vec2(element value, const std::string& path, float min, float max, Vec2& out);
    bool size(element value, const std::string& path, Size& out);
    bool scale(element value, const std::string& path, Vec2& out);
    bool color3(element value, const std::string& path, Color3B& out);
    bool color4(element value, const std::string& path, Color4B& out);
    // [a, b] where each entry is a number in range or null.
    bool optionalPair(element value, const std::string& path, float min, float max, std::optional<float>& a,
                      std::optional<float>& b);

    // ---- Structures -----------------------------------------------------------------------------
    bool image(element value, const std::string& path, ui::ImageSource& out);
    bool textStyle(element value, const std::string& path, SceneTextStyle& out);
    bool alignment(element value, const std::string& path, SceneTextAlignment& out);
    bool layout(element value, const std::string& path, ui::LayoutRule& out);
    bool background(element value, const std::string& path, SceneBackground& out);

    bool node(element value, const std::string& path, int depth, SceneNodeDesc& out);
    bool commonField(std::string_view key, element value, const std::string& path, int depth,
                     SceneNodeDesc& out);
    bool typedField(std::string_view key, element value, const std::string& path, SceneNodeDesc& out,
                    bool& known);
    bool checkNode(const std::string& path, const SceneNodeDesc& node);

    std::string m_error;
    size_t m_nodeCount = 0;
};

std::string join(const std::string& path, std::string_view key) {
    std::string out = path;
    out += '.';
    out += key;
    return out;
}

std::string shortNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string indexed(const std::string& path, size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// ---- Values -------------------------------------------------------------------------------------

bool Walker::objectOf(element value, const std::string& path, object& out) {
    if (value.get_object().get(out) != simdjson::SUCCESS) return fail(path, "expected an object");
    return true;
}

bool Walker::checkKeys(object obj, const std::string& path, std::initializer_list<std::string_view> allowed,
                       const char* what) {
    std::vector<std::string_view> seen;
    for (simdjson::dom::key_value_pair field : obj) {
        if (std::find(seen.begin(), seen.end(), field.key) != seen.end())
            return fail(join(path, field.key), "duplicate key");
        seen.push_back(field.key);
        if (std::find(allowed.begin(), allowed.end(), field.key) == allowed.end())
            return fail(join(path, field.key), std::string("unknown key for ") + what);
    }
    return true;
}

bool Walker::number(element value, const std::string& path, float min, float max, float& out) {
    const element_type type = value.type();
    if (type != element_type::DOUBLE && type != element_type::INT64 && type != element_type::UINT64)
        return fail(path, "expected a number");
    double d = 0;
    if (value.get_double().get(d) != simdjson::SUCCESS || !std::isfinite(d))
        return fail(path, "expected a finite number");
    if (d < min || d > max)
        return fail(path, "number out of range [" + shortNumber(min) + ", " + shortNumber(max) + "]");
    out = static_cast<float>(d);
    return true;
}

bool Walker::integer(element value, const std::string& path, int64_t min, int64_t max, int64_t& out) {
    const element_type type = value.type();
    if (type == element_type::UINT64) return fail(path, "integer out of range");
    if (type != element_type::INT64) return fail(path, "expected an integer");
    int64_t i = 0;
    if (value.get_int64().get(i) != simdjson::SUCCESS) return fail(path, "expected an integer");
    if (i < min || i > max)
        return fail(path, "integer out of range [" + std::to_string(min) + ", " + std::to_string(max) + "]");
    out = i;
    return true;
}

bool Walker::boolean(element value, const std::string& path, bool& out) {
    if (value.get_bool().get(out) != simdjson::SUCCESS) return fail(path, "expected true or false");
    return true;
}

bool Walker::string(element value, const std::string& path, size_t maxBytes, bool allowEmpty,
                    std::string& out) {
    std::string_view s;
    if (value.get_string().get(s) != simdjson::SUCCESS) return fail(path, "expected a string");
    if (s.size() > maxBytes) return fail(path, "string longer than " + std::to_string(maxBytes) + " bytes");
    if (!allowEmpty && s.empty()) return fail(path, "empty string");
    if (s.find('\0') != std::string_view::npos) return fail(path, "string holds a NUL character");
    out.assign(s);
    return true;
}

bool Walker::numbers(element value, const std::string& path, size_t count, float min, float max, float* out) {
    array arr;
    if (value.get_array().get(arr) != simdjson::SUCCESS || arr.size() != count)
        return fail(path, "expected an array of " + std::to_string(count) + " numbers");
    size_t i = 0;
    for (element item : arr) {
        if (!number(item, indexed(path, i), min, max, out[i])) return false;
        ++i;
    }
    return true;
}

bool Walker::vec2(element value, const std::string& path, float min, float max, Vec2& out) {
    float xy[2];
    if (!numbers(value, path, 2, min, max, xy)) return false;
    out = Vec2(xy[0], xy[1]);
    return true;
}

bool Walker::size(element value, const std::string& path, Size& out) {
    float wh[2];
    if (!numbers(value, path, 2, 0.f, kMaxCoordinate, wh)) return false;
    out = Size(wh[0], wh[1]);
    return true;
}

bool Walker::scale(element value, const std::string& path, Vec2& out) {
    if (value.type() == element_type::ARRAY) return vec2(value, path, -kMaxScale, kMaxScale, out);
    float s = 1.f;
    if (!number(value, path, -kMaxScale, kMaxScale, s)) return false;
    out = Vec2(s, s);
    return true;
}

bool Walker::color3(element value, const std::string& path, Color3B& out) {
    array arr;
    if (value.get_array().get(arr) != simdjson::SUCCESS || arr.size() != 3)
        return fail(path, "expected [r, g, b] with integers 0-255");
    uint8_t c[3] = {255, 255, 255};
    size_t i = 0;
    for (element item : arr) {
        int64_t v = 0;
        if (!integer(item, indexed(path, i), 0, 255, v)) return false;
        c[i++] = static_cast<uint8_t>(v);
    }
    out = Color3B{c[0], c[1], c[2]};
    return true;
}

bool Walker::color4(element value, const std::string& path, Color4B& out) {
    array arr;
    if (value.get_array().get(arr) != simdjson::SUCCESS || (arr.size() != 3 && arr.size() != 4))
        return fail(path, "expected [r, g, b] or [r, g, b, a] with integers 0-255");
    uint8_t c[4] = {255, 255, 255, 255};
    size_t i = 0;
    for (element item : arr) {
        int64_t v = 0;
        if (!integer(item, indexed(path, i), 0, 255, v)) return false;
        c[i++] = static_cast<uint8_t>(v);
    }
    out = Color4B{c[0], c[1], c[2], c[3]};
    return true;
}

bool Walker::optionalPair(element value, const std::string& path, float min, float max,
                          std::optional<float>& a, std::optional<float>& b) {
    array arr;
    if (value.get_array().get(arr) != simdjson::SUCCESS || arr.size() != 2)
        return fail(path, "expected an array of 2 entries, each a number or null");
    std::optional<float>* slots[2] = {&a, &b};
    size_t i = 0;
    for (element item : arr) {
        if (item.is_null()) {
            slots[i]->reset();
        } else {
            float f = 0;
            if (!number(item, indexed(path, i), min, max, f)) return false;
            *slots[i] = f;
        }
        ++i;
    }
    return true;
}

// ---- Structures ---------------------------------------------------------------------------------

bool Walker::image(element value, const std::string& path, ui::ImageSource& out) {
    object obj;
    if (!objectOf(value, path, obj) || !checkKeys(obj, path, {"file", "frame"}, "an image")) return false;
    if (obj.size() != 1) return fail(path, "an image names exactly one of \"file\" or \"frame\"");
    for (simdjson::dom::key_value_pair field : obj) {
        out.kind = field.key == "file" ? ui::ImageSource::Kind::File : ui::ImageSource::Kind::Frame;
        if (!string(field.value, join(path, field.key), kMaxNameBytes, false, out.name)) return false;
    }
    return true;
}

bool Walker::alignment(element value, const std::string& path, SceneTextAlignment& out) {
    std::string name;
    if (!string(value, path, kMaxNameBytes, false, name)) return false;
    if (name == "left") {
        out = SceneTextAlignment::Left;
    } else if (name == "center") {
        out = SceneTextAlignment::Center;
    } else if (name == "right") {
        out = SceneTextAlignment::Right;
    } else {
        return fail(path, "expected \"left\", \"center\" or \"right\"");
    }
    return true;
}

bool Walker::textStyle(element value, const std::string& path, SceneTextStyle& out) {
    object obj;
    if (!objectOf(value, path, obj) ||
        !checkKeys(obj, path, {"text", "font", "fontSize", "color", "align"}, "a title"))
        return false;
    for (simdjson::dom::key_value_pair field : obj) {
        const std::string at = join(path, field.key);
        bool ok = true;
        if (field.key == "text") {
            ok = string(field.value, at, kMaxTextBytes, true, out.text);
        } else if (field.key == "font") {
            ok = string(field.value, at, kMaxNameBytes, false, out.font);
        } else if (field.key == "fontSize") {
            ok = number(field.value, at, 1.f, kMaxFontSize, out.fontSize);
        } else if (field.key == "color") {
            ok = color4(field.value, at, out.color);
        } else {
            ok = alignment(field.value, at, out.alignment);
        }
        if (!ok) return false;
    }
    return true;
}

bool Walker::layout(element value, const std::string& path, ui::LayoutRule& out) {
    object obj;
    if (!objectOf(value, path, obj) ||
        !checkKeys(obj, path, {"left", "right", "top", "bottom", "percentPosition", "percentSize"},
                   "a layout"))
        return false;
    for (simdjson::dom::key_value_pair field : obj) {
        const std::string at = join(path, field.key);
        float margin = 0;
        bool ok = true;
        if (field.key == "percentPosition") {
            ok = optionalPair(field.value, at, -kMaxPercent, kMaxPercent, out.percentX, out.percentY);
        } else if (field.key == "percentSize") {
            ok = optionalPair(field.value, at, 0.f, kMaxPercent, out.percentWidth, out.percentHeight);
        } else {
            ok = number(field.value, at, -kMaxCoordinate, kMaxCoordinate, margin);
            if (field.key == "left") out.left = margin;
            if (field.key == "right") out.right = margin;
            if (field.key == "top") out.top = margin;
            if (field.key == "bottom") out.bottom = margin;
        }
        if (!ok) return false;
    }
    // One rule per axis for the position and one for the size.
    if ((out.left || out.right) && out.percentX)
        return fail(path, "\"percentPosition\" x conflicts with a left or right margin");
    if ((out.top || out.bottom) && out.percentY)
        return fail(path, "\"percentPosition\" y conflicts with a top or bottom margin");
    if (out.left && out.right && out.percentWidth)
        return fail(path, "\"percentSize\" width conflicts with left and right margins");
    if (out.top && out.bottom && out.percentHeight)
        return fail(path, "\"percentSize\" height conflicts with top and bottom margins");
    return true;
}

bool Walker::background(element value, const std::string& path, SceneBackground& out) {
    object obj;
    if (!objectOf(value, path, obj) || !checkKeys(obj, path, {"color", "image"}, "a background"))
        return false;
    for (simdjson::dom::key_value_pair field : obj) {
        const std::string at = join(path, field.key);
        if (field.key == "color") {
            Color4B color;
            if (!color4(field.value, at, color)) return false;
            out.color = color;
        } else if (!image(field.value, at, out.image)) {
            return false;
        }
    }
    return true;
}

// ---- Nodes --------------------------------------------------------------------------------------

bool Walker::commonField(std::string_view key, element value, const std::string& path, int depth,
                         SceneNodeDesc& out) {
    const std::string at = join(path, key);
    int64_t i = 0;
    if (key == "type") return true;  // read first, in node()
    if (key == "class") {
        if (out.type != SceneNodeType::Custom) return fail(at, "only a \"custom\" node names a class");
        return string(value, at, kMaxNameBytes, false, out.className);
    }
    if (key == "name") return string(value, at, kMaxNameBytes, true, out.name);
    if (key == "position") return vec2(value, at, -kMaxCoordinate, kMaxCoordinate, out.position);
    if (key == "anchor") {
        Vec2 anchor;
        if (!vec2(value, at, -kMaxScale, kMaxScale, anchor)) return false;
        out.anchor = anchor;
        return true;
    }
    if (key == "size") {
        Size s;
        if (!size(value, at, s)) return false;
        out.size = s;
        return true;
    }
    if (key == "scale") return scale(value, at, out.scale);
    if (key == "rotation") return number(value, at, -kMaxRotation, kMaxRotation, out.rotation);
    if (key == "visible") return boolean(value, at, out.visible);
    if (key == "z") {
        if (!integer(value, at, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), i))
            return false;
        out.z = static_cast<int>(i);
        return true;
    }
    if (key == "tag") {
        if (!integer(value, at, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), i))
            return false;
        out.tag = static_cast<int>(i);
        return true;
    }
    if (key == "opacity") {
        if (!integer(value, at, 0, 255, i)) return false;
        out.opacity = static_cast<uint8_t>(i);
        return true;
    }
    if (key == "color") return color3(value, at, out.color);
    if (key == "layout") return layout(value, at, out.layout);
    // "children"
    array children;
    if (value.get_array().get(children) != simdjson::SUCCESS) return fail(at, "expected an array of nodes");
    if (depth >= kMaxSceneDepth)
        return fail(at, "nodes nested deeper than " + std::to_string(kMaxSceneDepth));
    out.children.reserve(std::min<size_t>(children.size(), kMaxSceneNodes));
    size_t index = 0;
    for (element child : children) {
        out.children.emplace_back();
        if (!node(child, indexed(at, index++), depth + 1, out.children.back())) return false;
    }
    return true;
}

bool Walker::typedField(std::string_view key, element value, const std::string& path, SceneNodeDesc& out,
                        bool& known) {
    const std::string at = join(path, key);
    known = true;
    if (auto* picture = std::get_if<ScenePictureProps>(&out.props)) {
        if (key == "image") return image(value, at, picture->image);
        if (key == "flipX") return boolean(value, at, picture->flipX);
        if (key == "flipY") return boolean(value, at, picture->flipY);
    } else if (auto* button = std::get_if<SceneButtonProps>(&out.props)) {
        if (key == "normal") return image(value, at, button->normal);
        if (key == "pressed") return image(value, at, button->pressed);
        if (key == "disabled") return image(value, at, button->disabled);
        if (key == "enabled") return boolean(value, at, button->enabled);
        if (key == "pressedZoom") return boolean(value, at, button->pressedZoom);
        if (key == "title") {
            button->title.emplace();
            return textStyle(value, at, *button->title);
        }
    } else if (auto* text = std::get_if<SceneTextProps>(&out.props)) {
        if (key == "text") return string(value, at, kMaxTextBytes, true, text->style.text);
        if (key == "font") return string(value, at, kMaxNameBytes, false, text->style.font);
        if (key == "fontSize") return number(value, at, 1.f, kMaxFontSize, text->style.fontSize);
        if (key == "textColor") return color4(value, at, text->style.color);
        if (key == "align") return alignment(value, at, text->style.alignment);
        if (key == "touchable") return boolean(value, at, text->touchable);
    } else if (auto* panel = std::get_if<ScenePanelProps>(&out.props)) {
        if (key == "background") return background(value, at, panel->background);
        if (key == "clip") return boolean(value, at, panel->clip);
        if (key == "touchable") return boolean(value, at, panel->touchable);
    } else if (auto* scroll = std::get_if<SceneScrollViewProps>(&out.props)) {
        if (key == "background") return background(value, at, scroll->background);
        if (key == "scrollBar") return boolean(value, at, scroll->scrollBar);
        if (key == "inertia") return boolean(value, at, scroll->inertia);
        if (key == "innerSize") {
            Size s;
            if (!size(value, at, s)) return false;
            scroll->innerSize = s;
            return true;
        }
        if (key == "direction") {
            std::string name;
            if (!string(value, at, kMaxNameBytes, false, name)) return false;
            if (name == "vertical") {
                scroll->direction = SceneScrollDirection::Vertical;
            } else if (name == "horizontal") {
                scroll->direction = SceneScrollDirection::Horizontal;
            } else if (name == "both") {
                scroll->direction = SceneScrollDirection::Both;
            } else {
                return fail(at, "expected \"vertical\", \"horizontal\" or \"both\"");
            }
            return true;
        }
    }
    known = false;
    return true;
}

// Rules that hold across fields of one node.
bool Walker::checkNode(const std::string& path, const SceneNodeDesc& node) {
    const bool sizedByContent = node.type == SceneNodeType::Picture || node.type == SceneNodeType::Text;
    if (sizedByContent && node.size)
        return fail(join(path, "size"),
                    std::string("a ") + typeNameOf(node.type) + " is as large as its content");
    if (sizedByContent && node.layout.setsSize())
        return fail(join(path, "layout"), std::string("a ") + typeNameOf(node.type) +
                                              "'s size comes from its content, not its layout");
    if (node.type == SceneNodeType::Custom && node.className.empty())
        return fail(path, "a \"custom\" node needs a \"class\"");
    if (const auto* picture = std::get_if<ScenePictureProps>(&node.props); picture && picture->image.empty())
        return fail(path, "a picture needs an \"image\"");
    if (const auto* button = std::get_if<SceneButtonProps>(&node.props); button && button->normal.empty())
        return fail(path, "a button needs a \"normal\" image");
    return true;
}

bool Walker::node(element value, const std::string& path, int depth, SceneNodeDesc& out) {
    if (++m_nodeCount > kMaxSceneNodes)
        return fail(path, "more than " + std::to_string(kMaxSceneNodes) + " nodes");
    object obj;
    if (!objectOf(value, path, obj)) return false;
    out.path = path;

    element typeValue;
    if (obj["type"].get(typeValue) != simdjson::SUCCESS) return fail(path, "a node needs a \"type\"");
    std::string typeName;
    if (!string(typeValue, join(path, "type"), kMaxNameBytes, false, typeName)) return false;
    const std::optional<SceneNodeType> type = typeFromName(typeName);
    if (!type) return fail(join(path, "type"), "unknown node type \"" + typeName + "\"");
    out.type = *type;
    switch (out.type) {
        case SceneNodeType::Picture:
            out.props = ScenePictureProps{};
            break;
        case SceneNodeType::Button:
            out.props = SceneButtonProps{};
            break;
        case SceneNodeType::Text:
            out.props = SceneTextProps{};
            break;
        case SceneNodeType::Panel:
            out.props = ScenePanelProps{};
            break;
        case SceneNodeType::ScrollView:
            out.props = SceneScrollViewProps{};
            break;
        case SceneNodeType::Node:
        case SceneNodeType::Custom:
            break;
    }

    static constexpr std::string_view kCommon[] = {"type", "class",   "name",     "position", "anchor",
                                                   "size", "scale",   "rotation", "visible",  "z",
                                                   "tag",  "opacity", "color",    "layout",   "children"};
    std::vector<std::string_view> seen;
    for (simdjson::dom::key_value_pair field : obj) {
        if (std::find(seen.begin(), seen.end(), field.key) != seen.end())
            return fail(join(path, field.key), "duplicate key");
        seen.push_back(field.key);
        bool known = false;
        if (!typedField(field.key, field.value, path, out, known)) return false;
        if (known) continue;
        if (std::find(std::begin(kCommon), std::end(kCommon), field.key) == std::end(kCommon))
            return fail(join(path, field.key), std::string("unknown key for a ") + typeNameOf(out.type));
        if (!commonField(field.key, field.value, path, depth, out)) return false;
    }
    return checkNode(path, out);
}

bool Walker::document(element root, SceneDocument& out) {
    const std::string path = "file";
    object obj;
    if (!objectOf(root, path, obj) ||
        !checkKeys(obj, path, {"format", "version", "sheets", "root"}, "a scene file"))
        return false;
    element value;
    std::string format;
    if (obj["format"].get(value) != simdjson::SUCCESS) return fail(path, "missing \"format\"");
    if (!string(value, "format", kMaxNameBytes, false, format)) return false;
    if (format != kFormatName) return fail("format", "expected \"" + std::string(kFormatName) + "\"");
    int64_t version = 0;
    if (obj["version"].get(value) != simdjson::SUCCESS) return fail(path, "missing \"version\"");
    if (!integer(value, "version", kFormatVersion, kFormatVersion, version)) return false;
    if (obj["sheets"].get(value) == simdjson::SUCCESS) {
        array sheets;
        if (value.get_array().get(sheets) != simdjson::SUCCESS)
            return fail("sheets", "expected an array of strings");
        size_t index = 0;
        for (element sheet : sheets) {
            out.sheets.emplace_back();
            if (!string(sheet, indexed("sheets", index++), kMaxNameBytes, false, out.sheets.back()))
                return false;
        }
    }
    if (obj["root"].get(value) != simdjson::SUCCESS) return fail(path, "missing \"root\"");
    return node(value, "root", 0, out.root);
}

}  // namespace

SceneParseResult parseSceneDocument(std::string_view bytes) {
    SceneParseResult result;
    if (bytes.empty()) {
        result.error = "empty file";
        return result;
    }
    if (bytes.size() > kMaxSceneFileBytes) {
        result.error = "larger than " + std::to_string(kMaxSceneFileBytes) + " bytes";
        return result;
    }
    simdjson::dom::parser parser;
    if (parser.allocate(bytes.size(), kMaxJsonDepth) != simdjson::SUCCESS) {
        result.error = "out of memory";
        return result;
    }
    const simdjson::padded_string padded(bytes.data(), bytes.size());
    element root;
    if (const simdjson::error_code code = parser.parse(padded).get(root); code != simdjson::SUCCESS) {
        result.error = code == simdjson::DEPTH_ERROR
                           ? std::string("nested too deeply")
                           : std::string("not valid JSON: ") + simdjson::error_message(code);
        return result;
    }
    Walker walker;
    SceneDocument document;
    if (!walker.document(root, document)) {
        result.error = walker.error();
        return result;
    }
    result.document = std::move(document);
    return result;
}

}  // namespace eng
