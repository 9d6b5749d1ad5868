// Scene-file parsing: simdjson's DOM, then a strict walk that checks every key and value.
#include "engine/scene/SceneParser.h"

#include "engine/base/JsonReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>

namespace eng {
namespace {

// Turns the bytes of a scene file into a SceneDocument or an error message. parseSceneDocument
// checks the size, lets simdjson build the DOM and hands its root to a Walker. The walker goes
// down recursively: document reads the header, node reads one node, and children calls node again
// for each entry. Its methods return false on the first fault, and callers pass that straight up,
// so the message kept by the shared reader is the first one. A half-filled document is dropped in
// that case and never reaches the caller.
constexpr std::string_view kFormatName = "tovo-scene";
constexpr int64_t kFormatVersion = 1;
// JSON levels: each node level is an object inside a "children" array, plus a few levels of
// property objects and arrays below the deepest node.
constexpr size_t kMaxJsonDepth = 2 * kMaxSceneDepth + 8;

// Positions and margins may use this bound with either sign; sizes run from 0.
constexpr float kMaxCoordinate = 1e6f;  // positions, sizes, margins (points)
// Also bounds the anchor, so one outside the node's box, such as (3, -1), is accepted.
constexpr float kMaxScale = 1e3f;
constexpr float kMaxRotation = 1e6f;
constexpr float kMaxPercent = 1e3f;
constexpr float kMaxFontSize = 1e3f;
constexpr size_t kMaxNameBytes = 1024;
constexpr size_t kMaxTextBytes = 64 * 1024;

// The spelling used in scene files, and in messages about a node. typeFromName reads it backwards,
// so the names must stay distinct.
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
    // Reached only by a value outside the enum.
    return "?";
}

// Compares against typeNameOf, which keeps both directions on one set of names. The match is
// exact: "scrollview" is found, "ScrollView" is not. A new type must be added to this list as
// well, or files can't name it.
std::optional<SceneNodeType> typeFromName(std::string_view name) {
    for (SceneNodeType type :
         {SceneNodeType::Node, SceneNodeType::Picture, SceneNodeType::Button, SceneNodeType::Text,
          SceneNodeType::Panel, SceneNodeType::ScrollView, SceneNodeType::Custom}) {
        if (name == typeNameOf(type)) return type;
    }
    return std::nullopt;
}

using json::Element;
using json::Object;
using json::Path;

// The second value says whether an empty string is accepted: a node's name and a displayed text
// may be empty, while files, fonts and classes may not.
constexpr json::StringRule kName{kMaxNameBytes, false};
constexpr json::StringRule kNameOrEmpty{kMaxNameBytes, true};
constexpr json::StringRule kText{kMaxTextBytes, true};

// Walks the DOM over the strict reader; the first fault stops the walk and is kept by the reader.
class Walker {
public:
    bool document(Element root, SceneDocument& out);
    const std::string& error() const { return m_in.error(); }

private:
    bool fail(const Path& where, const std::string& message) { return m_in.fail(where, message); }

    // ---- Values ---------------------------------------------------------------------------------
    bool vec2(Element value, const Path& where, float min, float max, Vec2& out);
    bool size(Element value, const Path& where, Size& out);
    bool scale(Element value, const Path& where, Vec2& out);
    bool color3(Element value, const Path& where, Color3B& out);
    bool color4(Element value, const Path& where, Color4B& out);
    // [a, b] where each entry is a number in range or null.
    bool optionalPair(Element value, const Path& where, float min, float max, std::optional<float>& a,
                      std::optional<float>& b);

    // ---- Structures -----------------------------------------------------------------------------
    bool image(Element value, const Path& where, ui::ImageSource& out);
    bool textStyle(Element value, const Path& where, SceneTextStyle& out);
    bool alignment(Element value, const Path& where, SceneTextAlignment& out);
    bool layout(Element value, const Path& where, ui::LayoutRule& out);
    bool background(Element value, const Path& where, SceneBackground& out);

    // ---- Nodes ----------------------------------------------------------------------------------
    bool node(Element value, const Path& where, int depth, SceneNodeDesc& out);
    bool children(Element value, const Path& where, int depth, SceneNodeDesc& out);
    bool typedField(std::string_view key, Element value, const Path& where, SceneNodeDesc& out, bool& known);
    bool checkNode(const Path& where, const SceneNodeDesc& node);

    // The keys every node type takes, each with its reader: one table, so that a key is either known
    // and read, or refused.
    struct CommonKey {
        std::string_view key;
        // A plain function pointer, so the table's lambdas can't capture anything; the walker and
        // the node come in as arguments.
        bool (*read)(Walker&, Element, const Path&, int depth, SceneNodeDesc&);
    };
    static const CommonKey kCommonKeys[];

    json::Reader m_in;
    // Counts nodes over the whole tree, not per level, so one walker must serve one document only.
    size_t m_nodeCount = 0;
};

// ---- Values -------------------------------------------------------------------------------------

bool Walker::vec2(Element value, const Path& where, float min, float max, Vec2& out) {
    // Exactly two numbers are wanted, and both share the same range. `out` changes only on
    // success.
    float xy[2];
    if (!m_in.numbers(value, where, 2, min, max, xy)) return false;
    out = Vec2(xy[0], xy[1]);
    return true;
}

bool Walker::size(Element value, const Path& where, Size& out) {
    float wh[2];
    if (!m_in.numbers(value, where, 2, 0.f, kMaxCoordinate, wh)) return false;
    out = Size(wh[0], wh[1]);
    return true;
}

// An array scales each axis on its own; a single number such as 2 becomes (2, 2). Negative factors
// are accepted.
bool Walker::scale(Element value, const Path& where, Vec2& out) {
    if (value.type() == simdjson::dom::element_type::ARRAY) return vec2(value, where, -kMaxScale, kMaxScale, out);
    float s = 1.f;
    if (!m_in.number(value, where, -kMaxScale, kMaxScale, s)) return false;
    out = Vec2(s, s);
    return true;
}

bool Walker::color3(Element value, const Path& where, Color3B& out) {
    // Sized for four channels, but only the first three are requested and read.
    uint8_t c[4];
    if (!m_in.colorBytes(value, where, 3, c)) return false;
    out = Color3B{c[0], c[1], c[2]};
    return true;
}

bool Walker::color4(Element value, const Path& where, Color4B& out) {
    uint8_t c[4];
    if (!m_in.colorBytes(value, where, 4, c)) return false;
    out = Color4B{c[0], c[1], c[2], c[3]};
    return true;
}

// Null leaves that axis without a value: [50, null] sets `a` to 50 and clears `b`. Which axis each
// slot means is up to the caller.
bool Walker::optionalPair(Element value, const Path& where, float min, float max, std::optional<float>& a,
                          std::optional<float>& b) {
    json::Array items;
    if (value.get_array().get(items) != simdjson::SUCCESS || items.size() != 2)
        return fail(where, "expected an array of 2 entries, each a number or null");
    std::optional<float>* slots[2] = {&a, &b};
    size_t i = 0;
    for (Element item : items) {
        if (item.is_null()) {
            slots[i]->reset();
        } else {
            // Read into a local first, because the slot is an optional and the reader wants a
            // plain float.
            float f = 0;
            if (!m_in.number(item, where[i], min, max, f)) return false;
            *slots[i] = f;
        }
        ++i;
    }
    return true;
}

// ---- Structures ---------------------------------------------------------------------------------

bool Walker::image(Element value, const Path& where, ui::ImageSource& out) {
    Object obj;
    if (!m_in.object(value, where, obj) || !m_in.checkKeys(obj, where, {"file", "frame"}, "an image"))
        return false;
    // Rules out both the empty object and one that gives a file and a frame together.
    if (obj.size() != 1) return fail(where, "an image names exactly one of \"file\" or \"frame\"");
    for (simdjson::dom::key_value_pair field : obj) {
        // checkKeys let only two keys through, so what isn't "file" must be "frame".
        out.kind = field.key == "file" ? ui::ImageSource::Kind::File : ui::ImageSource::Kind::Frame;
        if (!m_in.string(field.value, where / field.key, out.name, kName)) return false;
    }
    return true;
}

bool Walker::alignment(Element value, const Path& where, SceneTextAlignment& out) {
    std::string_view name;
    if (!m_in.string(value, where, name, kName)) return false;
    if (name == "left") {
        out = SceneTextAlignment::Left;
    } else if (name == "center") {
        out = SceneTextAlignment::Center;
    } else if (name == "right") {
        out = SceneTextAlignment::Right;
    } else {
        return fail(where, "expected \"left\", \"center\" or \"right\"");
    }
    return true;
}

// Reads the title object of a button. Keys left out keep the defaults of SceneTextStyle. A text
// node doesn't come through here: its style keys stand directly on the node and are read by
// typedField.
bool Walker::textStyle(Element value, const Path& where, SceneTextStyle& out) {
    Object obj;
    if (!m_in.object(value, where, obj) ||
        !m_in.checkKeys(obj, where, {"text", "font", "fontSize", "color", "align"}, "a title"))
        return false;
    for (simdjson::dom::key_value_pair field : obj) {
        const Path at = where / field.key;
        bool ok = true;
        if (field.key == "text") {
            ok = m_in.string(field.value, at, out.text, kText);
        } else if (field.key == "font") {
            // An empty font name is refused; the default font is chosen by leaving the key out.
            ok = m_in.string(field.value, at, out.font, kName);
        } else if (field.key == "fontSize") {
            ok = m_in.number(field.value, at, 1.f, kMaxFontSize, out.fontSize);
        } else if (field.key == "color") {
            ok = color4(field.value, at, out.color);
        } else {
            // Only "align" is left after checkKeys. A key added to that list needs its own branch
            // above, or it would be read as an alignment.
            ok = alignment(field.value, at, out.alignment);
        }
        if (!ok) return false;
    }
    return true;
}

// Reads all keys first and checks for conflicts afterwards, so the order of keys in the file makes
// no difference.
bool Walker::layout(Element value, const Path& where, ui::LayoutRule& out) {
    Object obj;
    if (!m_in.object(value, where, obj) ||
        !m_in.checkKeys(obj, where, {"left", "right", "top", "bottom", "percentPosition", "percentSize"},
                        "a layout"))
        return false;
    for (simdjson::dom::key_value_pair field : obj) {
        const Path at = where / field.key;
        float margin = 0;
        bool ok = true;
        if (field.key == "percentPosition") {
            // Position percentages may be negative, size percentages start at 0.
            ok = optionalPair(field.value, at, -kMaxPercent, kMaxPercent, out.percentX, out.percentY);
        } else if (field.key == "percentSize") {
            ok = optionalPair(field.value, at, 0.f, kMaxPercent, out.percentWidth, out.percentHeight);
        } else {
            // The four margins share one read. A refused number does no harm to the result, as the
            // whole walk fails just below.
            ok = m_in.number(field.value, at, -kMaxCoordinate, kMaxCoordinate, margin);
            if (field.key == "left") out.left = margin;
            if (field.key == "right") out.right = margin;
            if (field.key == "top") out.top = margin;
            if (field.key == "bottom") out.bottom = margin;
        }
        if (!ok) return false;
    }
    // One rule per axis for the position and one for the size.
    if ((out.left || out.right) && out.percentX)
        return fail(where, "\"percentPosition\" x conflicts with a left or right margin");
    if ((out.top || out.bottom) && out.percentY)
        return fail(where, "\"percentPosition\" y conflicts with a top or bottom margin");
    // Two opposite margins already fix the width. With left 10, right 20 and "percentSize" [50,
    // null] the width would be set twice, so the file is refused; left 10 alone with the same
    // percentage passes.
    if (out.left && out.right && out.percentWidth)
        return fail(where, "\"percentSize\" width conflicts with left and right margins");
    if (out.top && out.bottom && out.percentHeight)
        return fail(where, "\"percentSize\" height conflicts with top and bottom margins");
    return true;
}

// Both keys are optional, and an empty object leaves the background unset.
bool Walker::background(Element value, const Path& where, SceneBackground& out) {
    Object obj;
    if (!m_in.object(value, where, obj) || !m_in.checkKeys(obj, where, {"color", "image"}, "a background"))
        return false;
    for (simdjson::dom::key_value_pair field : obj) {
        const Path at = where / field.key;
        if (field.key == "color") {
            // The target is an optional, so the colour is read into a local and stored once it is
            // valid.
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

bool readInt32(json::Reader& in, Element value, const Path& at, int& out) {
    // The reader works in 64 bits. Limiting the range to int32_t before the cast means a value
    // such as 3000000000 is refused instead of wrapping.
    int64_t i = 0;
    if (!in.integer(value, at, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), i))
        return false;
    out = static_cast<int>(i);
    return true;
}

// Searched by node after typedField has declined a key. An entry gets the node's depth too, which
// only "children" uses. The "type" entry does nothing but mark the key as known.
const Walker::CommonKey Walker::kCommonKeys[] = {
    {"type", [](Walker&, Element, const Path&, int, SceneNodeDesc&) { return true; }},  // read first, in node()
    {"class",
     [](Walker& w, Element v, const Path& at, int, SceneNodeDesc& out) {
         // Relies on node having set the type before it goes through the fields, wherever "type"
         // stands in the object.
         if (out.type != SceneNodeType::Custom) return w.fail(at, "only a \"custom\" node names a class");
         return w.m_in.string(v, at, out.className, kName);
     }},
    {"name", [](Walker& w, Element v, const Path& at, int, SceneNodeDesc& out) {
         return w.m_in.string(v, at, out.name, kNameOrEmpty);
     }},
    {"position", [](Walker& w, Element v, const Path& at, int, SceneNodeDesc& out) {
         return w.vec2(v, at, -kMaxCoordinate, kMaxCoordinate, out.position);
     }},
    {"anchor",
     [](Walker& w, Element v, const Path& at, int, SceneNodeDesc& out) {
         // `anchor` is left unset when the key is missing, which differs from an anchor of (0, 0):
         // unset keeps the node type's own default. "size" and "tag" work the same way.
         Vec2 anchor;
         if (!w.vec2(v, at, -kMaxScale, kMaxScale, anchor)) return false;
         out.anchor = anchor;
         return true;
     }},
    {"size",
     [](Walker& w, Element v, const Path& at, int, SceneNodeDesc& out) {
         Size s;
         if (!w.size(v, at, s)) return false;
         out.size = s;
         return true;
     }},
    {"scale", [](Walker& w, Element v, const Path& at, int, SceneNodeDesc& out) { return w.scale(v, at, out.scale); }},
    {"rotation", [](Walker& w, Element v, const Path& at, int, SceneNodeDesc& out) {
         return w.m_in.number(v, at, -kMaxRotation, kMaxRotation, out.rotation);
     }},
    {"visible", [](Walker& w, Element v, const Path& at, int, SceneNodeDesc& out) {
         return w.m_in.boolean(v, at, out.visible);
     }},
    {"z", [](Walker& w, Element v, const Path& at, int, SceneNodeDesc& out) { return readInt32(w.m_in, v, at, out.z); }},
    {"tag",
     [](Walker& w, Element v, const Path& at, int, SceneNodeDesc& out) {
         int tag = 0;
         if (!readInt32(w.m_in, v, at, tag)) return false;
         out.tag = tag;
         return true;
     }},
    {"opacity",
     [](Walker& w, Element v, const Path& at, int, SceneNodeDesc& out) {
         int64_t i = 0;
         // The range 0 to 255 is checked first, so the cast to a byte loses nothing.
         if (!w.m_in.integer(v, at, 0, 255, i)) return false;
         out.opacity = static_cast<uint8_t>(i);
         return true;
     }},
    {"color", [](Walker& w, Element v, const Path& at, int, SceneNodeDesc& out) { return w.color3(v, at, out.color); }},
    {"layout", [](Walker& w, Element v, const Path& at, int, SceneNodeDesc& out) { return w.layout(v, at, out.layout); }},
    {"children", [](Walker& w, Element v, const Path& at, int depth, SceneNodeDesc& out) {
         return w.children(v, at, depth, out);
     }},
};

// Appends one description per entry and fills it through node, keeping the file's order.
bool Walker::children(Element value, const Path& where, int depth, SceneNodeDesc& out) {
    json::Array items;
    if (value.get_array().get(items) != simdjson::SUCCESS) return fail(where, "expected an array of nodes");
    // The root has depth 0 and its children depth 1. A node at the maximum depth can't carry this
    // key at all, not even with an empty array.
    if (depth >= kMaxSceneDepth) return fail(where, "nodes nested deeper than " + std::to_string(kMaxSceneDepth));
    // Capped, so an oversized array can't reserve more room than the node limit would ever let it
    // fill.
    out.children.reserve(std::min<size_t>(items.size(), kMaxSceneNodes));
    size_t index = 0;
    for (Element child : items) {
        out.children.emplace_back();
        // The reference to the new last entry stays valid during the recursion, because this
        // vector grows again only after node returns.
        if (!node(child, where[index++], depth + 1, out.children.back())) return false;
    }
    return true;
}

// Reads a key that belongs to the node's own type, chosen by the alternative held in `props`. The
// two answers are separate: `known` tells whether the key was recognised, the return value whether
// reading went well. Plain and custom nodes hold no alternative, so they have no keys of their
// own.
bool Walker::typedField(std::string_view key, Element value, const Path& where, SceneNodeDesc& out, bool& known) {
    const Path at = where / key;
    // Set in advance so that the branches can return directly; only falling out of the chain turns
    // it off again.
    known = true;
    if (auto* picture = std::get_if<ScenePictureProps>(&out.props)) {
        if (key == "image") return image(value, at, picture->image);
        if (key == "flipX") return m_in.boolean(value, at, picture->flipX);
        if (key == "flipY") return m_in.boolean(value, at, picture->flipY);
    } else if (auto* button = std::get_if<SceneButtonProps>(&out.props)) {
        if (key == "normal") return image(value, at, button->normal);
        if (key == "pressed") return image(value, at, button->pressed);
        if (key == "disabled") return image(value, at, button->disabled);
        if (key == "enabled") return m_in.boolean(value, at, button->enabled);
        if (key == "pressedZoom") return m_in.boolean(value, at, button->pressedZoom);
        if (key == "title") {
            // The title exists as soon as the key does: "title": {} gives an empty text in size
            // 24, white and centred.
            button->title.emplace();
            return textStyle(value, at, *button->title);
        }
    } else if (auto* text = std::get_if<SceneTextProps>(&out.props)) {
        if (key == "text") return m_in.string(value, at, text->style.text, kText);
        if (key == "font") return m_in.string(value, at, text->style.font, kName);
        if (key == "fontSize") return m_in.number(value, at, 1.f, kMaxFontSize, text->style.fontSize);
        // Named "textColor" because "color" is the key every node takes for its own tint.
        if (key == "textColor") return color4(value, at, text->style.color);
        if (key == "align") return alignment(value, at, text->style.alignment);
        if (key == "touchable") return m_in.boolean(value, at, text->touchable);
    } else if (auto* panel = std::get_if<ScenePanelProps>(&out.props)) {
        if (key == "background") return background(value, at, panel->background);
        if (key == "clip") return m_in.boolean(value, at, panel->clip);
        if (key == "touchable") return m_in.boolean(value, at, panel->touchable);
    } else if (auto* scroll = std::get_if<SceneScrollViewProps>(&out.props)) {
        if (key == "background") return background(value, at, scroll->background);
        if (key == "scrollBar") return m_in.boolean(value, at, scroll->scrollBar);
        if (key == "inertia") return m_in.boolean(value, at, scroll->inertia);
        if (key == "innerSize") {
            // Only a valid size is stored; without the key the inner size stays unset.
            Size s;
            if (!size(value, at, s)) return false;
            scroll->innerSize = s;
            return true;
        }
        if (key == "direction") {
            std::string_view name;
            if (!m_in.string(value, at, name, kName)) return false;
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
    // Returns true because an unrecognised key isn't a fault yet; node still tries the common
    // keys.
    known = false;
    return true;
}

// Rules that hold across fields of one node.
bool Walker::checkNode(const Path& where, const SceneNodeDesc& node) {
    // Pictures and texts take their size from their content, so neither a "size" nor a layout that
    // sets one may compete with it.
    const bool sizedByContent = node.type == SceneNodeType::Picture || node.type == SceneNodeType::Text;
    if (sizedByContent && node.size)
        return fail(where / "size", std::string("a ") + typeNameOf(node.type) + " is as large as its content");
    if (sizedByContent && node.layout.setsSize())
        return fail(where / "layout",
                    std::string("a ") + typeNameOf(node.type) + "'s size comes from its content, not its layout");
    // An empty class name can only mean the key was missing, as the reader refuses an empty
    // string.
    if (node.type == SceneNodeType::Custom && node.className.empty())
        return fail(where, "a \"custom\" node needs a \"class\"");
    // The image is still empty when its key never appeared. For a button only "normal" is
    // required.
    if (const auto* picture = std::get_if<ScenePictureProps>(&node.props); picture && picture->image.empty())
        return fail(where, "a picture needs an \"image\"");
    if (const auto* button = std::get_if<SceneButtonProps>(&node.props); button && button->normal.empty())
        return fail(where, "a button needs a \"normal\" image");
    return true;
}

// Fills one description in a fixed order: count, path, type, the matching `props`, the fields, and
// last the rules across fields. The type must come first because it decides which keys are legal.
bool Walker::node(Element value, const Path& where, int depth, SceneNodeDesc& out) {
    // Counted on entry, the root included: exactly kMaxSceneNodes nodes pass and the next one is
    // refused.
    if (++m_nodeCount > kMaxSceneNodes) return fail(where, "more than " + std::to_string(kMaxSceneNodes) + " nodes");
    Object obj;
    if (!m_in.object(value, where, obj)) return false;
    // Kept as text, since the description outlives the walk.
    out.path = where.str();

    Element typeValue;
    if (obj["type"].get(typeValue) != simdjson::SUCCESS) return fail(where, "a node needs a \"type\"");
    std::string typeName;
    if (!m_in.string(typeValue, where / "type", typeName, kName)) return false;
    const std::optional<SceneNodeType> type = typeFromName(typeName);
    if (!type) return fail(where / "type", "unknown node type \"" + typeName + "\"");
    out.type = *type;
    // Choosing the alternative here gives the defaults for keys the file omits and is what
    // typedField and the readers later go by. Plain and custom nodes keep the empty one.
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

    if (!m_in.checkKeys(obj, where, {}, "")) return false;  // duplicates only; the keys are checked below
    for (simdjson::dom::key_value_pair field : obj) {
        bool known = false;
        if (!typedField(field.key, field.value, where, out, known)) return false;
        // A key the type has claimed is done and isn't looked up among the common keys.
        if (known) continue;
        const auto common = std::find_if(std::begin(kCommonKeys), std::end(kCommonKeys),
                                         [&](const CommonKey& k) { return k.key == field.key; });
        // Neither the type nor the common table knows the key, so a misspelt one is reported
        // instead of ignored. This holds for custom nodes too.
        if (common == std::end(kCommonKeys))
            return fail(where / field.key, std::string("unknown key for a ") + typeNameOf(out.type));
        if (!common->read(*this, field.value, where / field.key, depth, out)) return false;
    }
    // Runs after the loop because its rules need the complete node.
    return checkNode(where, out);
}

// Checks format and version before any content, so a foreign file is refused for what it is and
// not for some key deep inside.
bool Walker::document(Element root, SceneDocument& out) {
    const Path& doc = json::kDocument;
    Object obj;
    if (!m_in.object(root, doc, obj) ||
        !m_in.checkKeys(obj, doc, {"format", "version", "sheets", "root"}, "a scene file"))
        return false;
    Element value;
    std::string_view format;
    if (!m_in.required(obj, "format", doc, value) || !m_in.string(value, doc / "format", format, kName))
        return false;
    if (format != kFormatName) return fail(doc / "format", "expected \"" + std::string(kFormatName) + "\"");
    int64_t version = 0;
    if (!m_in.required(obj, "version", doc, value) ||
        !m_in.integer(value, doc / "version", kFormatVersion, kFormatVersion, version))
        return false;
    // Each name is appended and then read in place. A failure leaves a partial list, which is
    // dropped with the document.
    const bool sheetsRead = m_in.optional(obj, "sheets", doc, [&](Element sheetsValue, const Path& at) {
        json::Array sheets;
        if (sheetsValue.get_array().get(sheets) != simdjson::SUCCESS)
            return fail(at, "expected an array of strings");
        size_t index = 0;
        for (Element sheet : sheets) {
            out.sheets.emplace_back();
            if (!m_in.string(sheet, at[index++], out.sheets.back(), kName)) return false;
        }
        return true;
    });
    if (!sheetsRead) return false;
    if (!m_in.required(obj, "root", doc, value)) return false;
    // The start of every node path in messages; the tree itself begins at depth 0.
    static constexpr Path kRoot{nullptr, "root", 0};
    return node(value, kRoot, 0, out.root);
}

}  // namespace

// Results hold their own strings, so nothing in the returned document points into `bytes` or the
// parser.
Result<SceneDocument> parseSceneDocument(std::string_view bytes) {
    if (bytes.empty()) return Error{"empty file"};
    // Checked before any buffer is allocated, so a huge input costs no memory here.
    if (bytes.size() > kMaxSceneFileBytes) {
        return Error{"larger than " + std::to_string(kMaxSceneFileBytes) + " bytes"};
    }
    simdjson::dom::parser parser;
    // Allocating by hand also sets the depth limit that makes the parse below answer DEPTH_ERROR.
    if (parser.allocate(bytes.size(), kMaxJsonDepth) != simdjson::SUCCESS) return Error{"out of memory"};
    // simdjson reads a little past the end of its input, so the bytes are copied into a buffer
    // with padding.
    const simdjson::padded_string padded(bytes.data(), bytes.size());
    Element root;
    if (const simdjson::error_code code = parser.parse(padded).get(root); code != simdjson::SUCCESS) {
        return Error{code == simdjson::DEPTH_ERROR ? std::string("nested too deeply")
                                                   : std::string("not valid JSON: ") + simdjson::error_message(code)};
    }
    // The walker reads from the DOM, which lives in `parser`, so the parser must stay alive until
    // the walk is over.
    Walker walker;
    SceneDocument document;
    if (!walker.document(root, document)) return Error{walker.error()};
    return document;
}

}  // namespace eng
