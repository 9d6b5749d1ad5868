// Text: the label widget. It is as large as its text, so its anchor keeps the text in place while the
// string changes. Main thread only.
#pragma once

#include "engine/render/Label.h"
#include "engine/ui/Widget.h"

#include <string>

namespace eng::ui {

class Text : public Widget {
public:
    // An empty text in the default font at 24 points, white. Autoreleased.
    static Text* create();
    // `fontFile` empty: the default font. Autoreleased.
    static Text* create(const std::string& text, const std::string& fontFile, float fontSize);
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return m_label->getString(); }
    // A font file through the search paths (or an absolute path); empty: the default font.
    void setFontName(const std::string& fontFile);
    const std::string& getFontName() const { return m_label->getFontFile(); }
    void setFontSize(float size);
    float getFontSize() const { return m_label->getFontSize(); }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return m_label->getTextColor(); }
    // Alignment of the lines of a multi-line text.
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const { return m_label->getHorizontalAlignment(); }

    // The label that draws the text.
    Label* getLabel() const { return m_label.get(); }

protected:
    Text() = default;

private:
    // The widget's size follows the label's.
    void fitToLabel();

    RefPtr<Label> m_label;  // also a child
};

}  // namespace eng::ui
