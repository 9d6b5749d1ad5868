// The parsed, validated content of a scene file: plain data, built into nodes by the SceneReader.
// docs/scene-format.md describes the file format these types come from.
#pragma once

#include "engine/base/Math.h"
#include "engine/ui/ImageSource.h"
#include "engine/ui/LayoutRule.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace eng {

enum class SceneNodeType { Node, Picture, Button, Text, Panel, ScrollView, Custom };

enum class SceneTextAlignment { Left, Center, Right };

struct SceneTextStyle {
    std::string text;
    std::string font;  // a font file through the search paths; empty: the default font
    float fontSize = 24.f;
    Color4B color{255, 255, 255, 255};
    SceneTextAlignment alignment = SceneTextAlignment::Center;
};

struct ScenePictureProps {
    ui::ImageSource image;
    bool flipX = false;
    bool flipY = false;
};

struct SceneButtonProps {
    ui::ImageSource normal;
    ui::ImageSource pressed;   // may be empty: the normal picture is used
    ui::ImageSource disabled;  // may be empty: the normal picture is used, dimmed
    std::optional<SceneTextStyle> title;
    bool enabled = true;
    bool pressedZoom = false;  // zoom the picture while pressed
};

struct SceneTextProps {
    SceneTextStyle style;
    bool touchable = false;
};

struct SceneBackground {
    std::optional<Color4B> color;  // a solid fill (alpha = fill opacity)
    ui::ImageSource image;         // a picture stretched over the panel
};

struct ScenePanelProps {
    SceneBackground background;
    bool clip = false;
    bool touchable = false;
};

enum class SceneScrollDirection { Vertical, Horizontal, Both };

struct SceneScrollViewProps {
    SceneBackground background;
    SceneScrollDirection direction = SceneScrollDirection::Vertical;
    std::optional<Size> innerSize;  // default: the view's size
    bool scrollBar = true;
    bool inertia = true;
};

// One node of the tree. Fields that the file leaves out keep the defaults below; `anchor` and `size`
// are empty when not given, so the node type's own default applies.
struct SceneNodeDesc {
    SceneNodeType type = SceneNodeType::Node;
    std::string className;  // Custom: the name its reader is registered under
    std::string name;
    Vec2 position;
    std::optional<Vec2> anchor;
    std::optional<Size> size;
    Vec2 scale{1.f, 1.f};
    float rotation = 0.f;  // degrees, clockwise
    bool visible = true;
    int z = 0;
    std::optional<int> tag;
    uint8_t opacity = 255;
    Color3B color = Color3B::WHITE;
    ui::LayoutRule layout;
    std::variant<std::monostate, ScenePictureProps, SceneButtonProps, SceneTextProps, ScenePanelProps,
                 SceneScrollViewProps>
        props;
    std::vector<SceneNodeDesc> children;
    // Where the node stands in the file ("root.children[2]"), for messages.
    std::string path;
};

struct SceneDocument {
    std::vector<std::string> sheets;  // sprite sheets (".plist") to load before building
    SceneNodeDesc root;
};

}  // namespace eng
