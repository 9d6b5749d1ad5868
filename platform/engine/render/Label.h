// Label: a node drawing UTF-8 text with a TrueType font (FreeType), at a size, in a colour, aligned
// inside optional dimensions. The text is rasterised at the content scale factor when first drawn
// after a change.
#pragma once

#include "engine/core/Node.h"
#include "engine/render/Font.h"
#include "engine/render/Texture2D.h"

#include <string>

namespace eng {

class Label : public Node {
public:
    // Autoreleased. `dimensions` zero: the label is as large as its text; a width wraps the text at it;
    // a height fixes the block's height. A missing or broken font gives one log line naming it and a
    // label that draws nothing. Invalid UTF-8 bytes show as U+FFFD with one log line.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // An empty label in the default font at 24 points.
    static Label* create();

    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setFontFile(const std::string& fontFile);
    const std::string& getFontFile() const { return m_fontFile; }
    // Size in points; values below 1 are taken as 1.
    void setFontSize(float size);
    float getFontSize() const { return m_fontSize; }
    // The glyphs' colour; the node's colour and opacity multiply it.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return m_textColor; }
    void setAlignment(TextHAlignment hAlignment);
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment);
    void setVerticalAlignment(TextVAlignment vAlignment);
    TextHAlignment getHorizontalAlignment() const { return m_hAlign; }
    TextVAlignment getVerticalAlignment() const { return m_vAlign; }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return m_dimensions; }
    // Wraps at this width (points) without fixing the block's width; 0 turns it off.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return m_maxLineWidth; }
    int getStringNumLines() const { return m_lineCount; }
    // False when the font could not be loaded.
    bool hasFont() const { return m_face != nullptr; }

    void draw(RenderQueue& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

protected:
    Label() = default;

private:
    void applyText(const std::string& text);
    // Lays the text out again (content size); the texture follows at the next draw.
    void relayout();
    float pixelScale() const;

    std::string m_text;
    std::u32string m_codepoints;
    std::string m_fontFile = kDefaultFontFile;
    FontFace* m_face = nullptr;
    float m_fontSize = 24.f;
    Color4B m_textColor;
    TextHAlignment m_hAlign = TextHAlignment::LEFT;
    TextVAlignment m_vAlign = TextVAlignment::TOP;
    Size m_dimensions;
    float m_maxLineWidth = 0.f;
    int m_lineCount = 0;
    TextLayout m_layout;
    bool m_textureDirty = true;
    RefPtr<Texture2D> m_texture;
};

}  // namespace eng
