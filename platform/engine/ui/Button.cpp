// Button: pictures per state, the title label and the press zoom.
#include "engine/ui/Button.h"

#include "engine/render/Label.h"
#include "engine/ui/DrawHelpers.h"

namespace eng::ui {
namespace {
// Shows a button from up to three sprites that stay outside the node tree and are queued directly
// in draw, while the title is a real child label. draw asks currentLook on each call for the
// picture, tint and zoom, so a state change needs no work on the sprites. The label keeps its own
// scale instead, which onPressStateChanged must refresh whenever the look or the zoom settings
// change. The content size follows the normal picture until setContentSize fixes it, and both
// paths centre the title again. Title setters create the label on demand; title getters fall back
// to defaults without creating it.
constexpr Color3B kDimmed{128, 128, 128};
}

Button* Button::create() {
    return initAutoreleased(new Button(), &Button::init);
}

Button* Button::create(const ImageSource& normal, const ImageSource& pressed, const ImageSource& disabled) {
    Button* button = create();
    if (button) button->loadTextures(normal, pressed, disabled);
    return button;
}

bool Button::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setTouchEnabled(true);
    return true;
}

// ---- Pictures -----------------------------------------------------------------------------------

void Button::load(RefPtr<Sprite>& slot, const ImageSource& source) {
    // An empty source clears the slot, so loading one later removes a picture that was shown
    // before.
    if (source.empty()) {
        slot.reset();
        return;
    }
    slot = createSprite(source);
}

void Button::loadTextures(const ImageSource& normal, const ImageSource& pressed,
                          const ImageSource& disabled) {
    loadTextureNormal(normal);
    loadTexturePressed(pressed);
    loadTextureDisabled(disabled);
}

void Button::loadTextureNormal(const ImageSource& source) {
    load(m_normal, source);
    if (!m_sizeSet) {
        // Calls the base version on purpose: Button::setContentSize would set m_sizeSet, and the
        // button would stop following later normal pictures.
        Widget::setContentSize(m_normal ? m_normal->getContentSize() : Size::ZERO);
        placeTitle();
    }
}

void Button::loadTexturePressed(const ImageSource& source) {
    load(m_pressed, source);
}

void Button::loadTextureDisabled(const ImageSource& source) {
    load(m_disabled, source);
}

void Button::setContentSize(const Size& size) {
    m_sizeSet = true;
    Widget::setContentSize(size);
    placeTitle();
}

void Button::setPressedActionEnabled(bool enabled) {
    m_pressedActionEnabled = enabled;
    // Applied at once, so a title shown while the button is already pressed changes its scale
    // without waiting for the next press.
    onPressStateChanged();
}

void Button::setZoomScale(float scale) {
    m_zoomScale = scale;
    onPressStateChanged();
}

Button::Look Button::currentLook() const {
    // Disabled is tested first and therefore wins over a highlight that is still set.
    if (!isEnabled() || !isBright()) return Look::Disabled;
    return isHighlighted() ? Look::Pressed : Look::Normal;
}

void Button::onPressStateChanged() {
    if (!m_title) return;
    const bool zoomed = m_pressedActionEnabled && currentLook() == Look::Pressed;
    m_title->setScale(zoomed ? 1.f + m_zoomScale : 1.f);
}

void Button::draw(RenderQueue& renderer, const AffineTransform& nodeToWorld, uint32_t) {
    const Look look = currentLook();
    Sprite* picture = m_normal.get();
    Color3B tint = getDisplayedColor();
    float zoom = 1.f;
    if (look == Look::Pressed) {
        if (m_pressed) picture = m_pressed.get();
        if (m_pressedActionEnabled) zoom = 1.f + m_zoomScale;
    } else if (look == Look::Disabled) {
        if (m_disabled)
            picture = m_disabled.get();
        else
            tint = detail::multiply(tint, kDimmed);
    }
    // Without a normal picture, a state that has no picture of its own draws nothing; the title is
    // a child and does not depend on this.
    if (picture == nullptr) return;
    detail::queueStretchedSprite(renderer, *picture, nodeToWorld, getContentSize(), zoom, tint,
                                 getDisplayedOpacity(), getGlobalZOrder());
}

// ---- Title --------------------------------------------------------------------------------------

Label* Button::ensureTitle() {
    if (!m_title) {
        m_title = Label::create();
        m_title->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        m_title->setHorizontalAlignment(TextHAlignment::CENTER);
        addChild(m_title.get(), 0);
        // The button may have got its size, or be pressed, before the label exists, so position
        // and scale are brought up to date here.
        placeTitle();
        onPressStateChanged();
    }
    return m_title.get();
}

void Button::placeTitle() {
    if (!m_title) return;
    const Size& size = getContentSize();
    m_title->setPosition(size.width * 0.5f, size.height * 0.5f);
}

void Button::setTitleText(const std::string& text) {
    ensureTitle()->setString(text);
}

std::string Button::getTitleText() const {
    return m_title ? m_title->getString() : std::string();
}

void Button::setTitleFontName(const std::string& fontFile) {
    ensureTitle()->setFontFile(fontFile);
}

void Button::setTitleFontSize(float size) {
    ensureTitle()->setFontSize(size);
}

float Button::getTitleFontSize() const {
    return m_title ? m_title->getFontSize() : 24.f;
}

void Button::setTitleColor(const Color3B& color) {
    // The alpha is fixed at 255, so setting a colour makes the text fully opaque again.
    ensureTitle()->setTextColor(Color4B{color.r, color.g, color.b, 255});
}

Color3B Button::getTitleColor() const {
    if (!m_title) return Color3B::WHITE;
    const Color4B& c = m_title->getTextColor();
    return {c.r, c.g, c.b};
}

}  // namespace eng::ui
