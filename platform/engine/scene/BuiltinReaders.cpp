// Readers of the built-in node types: pictures, buttons, texts, panels and scroll views.
#include "BuiltinReaders.h"

#include "engine/render/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Picture.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

namespace eng::detail {
namespace {

// Builds the engine node for each built-in scene type from its parsed description. builtinReader
// picks the reader for a type, and that reader's createNode takes the matching alternative out of
// desc.props, creates the widget, sets what is special to its type and calls applyNodeProperties
// for the rest. A widget that can't be created is answered with null, which refuses the node.
// Children are not touched here. The two helpers translate values that more than one reader needs.
TextHAlignment toLabelAlignment(SceneTextAlignment alignment) {
    switch (alignment) {
        case SceneTextAlignment::Left:
            return TextHAlignment::LEFT;
        case SceneTextAlignment::Center:
            return TextHAlignment::CENTER;
        case SceneTextAlignment::Right:
            return TextHAlignment::RIGHT;
    }
    return TextHAlignment::CENTER;
}

// Colour and picture are independent, so a panel may get both, one or neither; what isn't given
// keeps the widget's own default. A scroll view is passed here as the Layout it derives from.
void applyBackground(ui::Layout& panel, const SceneBackground& background) {
    if (background.color) panel.setBackgroundColor(*background.color);
    if (!background.image.empty()) panel.setBackgroundImage(background.image);
}

class PictureReader : public NodeReader {
public:
    Node* createNode(const SceneNodeDesc& desc) override {
        // std::get throws when `props` holds another alternative, so a description built by hand
        // must keep `type` and `props` in step, as the parser does. The other readers here need
        // the same.
        const auto& props = std::get<ScenePictureProps>(desc.props);
        ui::Picture* picture = ui::Picture::create(props.image);
        if (picture == nullptr) return nullptr;
        picture->setFlippedX(props.flipX);
        picture->setFlippedY(props.flipY);
        applyNodeProperties(picture, desc);
        return picture;
    }
};

class ButtonReader : public NodeReader {
public:
    Node* createNode(const SceneNodeDesc& desc) override {
        const auto& props = std::get<SceneButtonProps>(desc.props);
        ui::Button* button = ui::Button::create(props.normal, props.pressed, props.disabled);
        if (button == nullptr) return nullptr;
        // Without a title the button's label is never touched.
        if (props.title) {
            const SceneTextStyle& title = *props.title;
            // An empty name means the default font, so the button keeps the one it has.
            if (!title.font.empty()) button->setTitleFontName(title.font);
            button->setTitleFontSize(title.fontSize);
            button->setTitleText(title.text);
            // Colour and alignment are set on the label itself, once font, size and text have gone
            // through the button.
            button->getTitleLabel()->setTextColor(title.color);
            button->getTitleLabel()->setHorizontalAlignment(toLabelAlignment(title.alignment));
        }
        button->setEnabled(props.enabled);
        button->setPressedActionEnabled(props.pressedZoom);
        applyNodeProperties(button, desc);
        return button;
    }
};

// Font and size are handed over at creation. The text colour is separate from the node colour that
// applyNodeProperties sets afterwards.
class TextReader : public NodeReader {
public:
    Node* createNode(const SceneNodeDesc& desc) override {
        const auto& props = std::get<SceneTextProps>(desc.props);
        ui::Text* text = ui::Text::create(props.style.text, props.style.font, props.style.fontSize);
        if (text == nullptr) return nullptr;
        text->setTextColor(props.style.color);
        text->setTextHorizontalAlignment(toLabelAlignment(props.style.alignment));
        text->setTouchEnabled(props.touchable);
        applyNodeProperties(text, desc);
        return text;
    }
};

class PanelReader : public NodeReader {
public:
    Node* createNode(const SceneNodeDesc& desc) override {
        const auto& props = std::get<ScenePanelProps>(desc.props);
        ui::Layout* panel = ui::Layout::create();
        if (panel == nullptr) return nullptr;
        applyBackground(*panel, props.background);
        panel->setClippingEnabled(props.clip);
        panel->setTouchEnabled(props.touchable);
        applyNodeProperties(panel, desc);
        return panel;
    }
};

// The order of steps matters at the end: own size, inner size, then scroll position.
class ScrollViewReader : public NodeReader {
public:
    Node* createNode(const SceneNodeDesc& desc) override {
        const auto& props = std::get<SceneScrollViewProps>(desc.props);
        ui::ScrollView* view = ui::ScrollView::create();
        if (view == nullptr) return nullptr;
        applyBackground(*view, props.background);
        switch (props.direction) {
            case SceneScrollDirection::Vertical:
                view->setDirection(ui::ScrollView::Direction::VERTICAL);
                break;
            case SceneScrollDirection::Horizontal:
                view->setDirection(ui::ScrollView::Direction::HORIZONTAL);
                break;
            case SceneScrollDirection::Both:
                view->setDirection(ui::ScrollView::Direction::BOTH);
                break;
        }
        view->setScrollBarEnabled(props.scrollBar);
        view->setInertiaScrollEnabled(props.inertia);
        applyNodeProperties(view, desc);
        // Comes after applyNodeProperties, which sets the view's own size. When no inner size is
        // given the container is left as the view made it.
        if (props.innerSize) view->setInnerContainerSize(*props.innerSize);
        // The starting position is the top left corner; jumping last means it is worked out from
        // the final sizes.
        view->jumpToTop();
        view->jumpToLeft();
        return view;
    }
};

}  // namespace

// The readers are function statics: one shared instance per type, built on the first call and
// alive until the program ends. Callers must not delete them, and since they hold no state one
// instance can build any number of nodes.
NodeReader* builtinReader(SceneNodeType type) {
    static NodeReader plain;
    static PictureReader picture;
    static ButtonReader button;
    static TextReader text;
    static PanelReader panel;
    static ScrollViewReader scrollView;
    switch (type) {
        case SceneNodeType::Node:
            return &plain;
        case SceneNodeType::Picture:
            return &picture;
        case SceneNodeType::Button:
            return &button;
        case SceneNodeType::Text:
            return &text;
        case SceneNodeType::Panel:
            return &panel;
        case SceneNodeType::ScrollView:
            return &scrollView;
        case SceneNodeType::Custom:
            // Custom nodes have no built-in reader; theirs are registered by class name.
            return nullptr;
    }
    // Reached only by a value outside the enum.
    return nullptr;
}

}  // namespace eng::detail
