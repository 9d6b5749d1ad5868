// Text: a label child that the widget's size follows.
#include "engine/ui/Text.h"

namespace eng::ui {

// The setters forward to the label, and those that can alter its measured size then call
// fitToLabel, so hit tests and anchoring work with the rectangle of the current text. A colour
// change skips that step. init must succeed first, because the setters use the label without
// checking it.
Text* Text::create() {
    return initAutoreleased(new Text(), &Text::init);
}

Text* Text::create(const std::string& string, const std::string& fontFile, float fontSize) {
    Text* text = create();
    if (text == nullptr) return nullptr;
    if (!fontFile.empty()) text->setFontName(fontFile);
    text->setFontSize(fontSize);
    text->setString(string);
    return text;
}

bool Text::init() {
    if (!Widget::init()) return false;
    m_label = Label::create();
    if (!m_label) return false;
    // With a zero anchor the label's bottom-left corner sits on the widget's origin, so both
    // rectangles coincide.
    m_label->setAnchorPoint(Vec2::ZERO);
    addChild(m_label.get(), 0);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    fitToLabel();
    return true;
}

void Text::fitToLabel() {
    setContentSize(m_label->getContentSize());
}

void Text::setString(const std::string& text) {
    if (text == m_label->getString()) return;
    m_label->setString(text);
    fitToLabel();
}

void Text::setFontName(const std::string& fontFile) {
    m_label->setFontFile(fontFile.empty() ? std::string(kDefaultFontFile) : fontFile);
    fitToLabel();
}

void Text::setFontSize(float size) {
    m_label->setFontSize(size);
    fitToLabel();
}

void Text::setTextColor(const Color4B& color) {
    m_label->setTextColor(color);
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    m_label->setHorizontalAlignment(alignment);
    fitToLabel();
}

}  // namespace eng::ui
