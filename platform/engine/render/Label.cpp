// Text layout on change and rasterisation to a texture on the next draw.
#include "engine/render/Label.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

#include <array>
#include <cmath>

namespace eng {

// Turns a string into one textured quad in two stages. Changes to text, font, box or alignment run
// relayout, which measures the text at once, so the content size is current when the setter
// returns. The pixels are made only in draw, when m_textureDirty is set, so several changes
// between two draws cost several layouts but one rasterisation. Layout works in pixels and the
// node in points, with pixelScale converting between them.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    Label* label = initAutoreleased(new Label(), &Label::init);
    if (label == nullptr) return nullptr;
    label->m_fontFile = fontFile;
    label->m_face = FontCache::getInstance()->face(fontFile);
    label->m_fontSize = std::max(1.f, fontSize);
    label->m_dimensions = dimensions;
    label->m_hAlign = hAlignment;
    label->m_vAlign = vAlignment;
    // Comes last because it runs relayout, which reads the face, size, box and alignments set
    // above.
    label->applyText(text);
    return label;
}

Label* Label::create() {
    return createWithTTF("", kDefaultFontFile, 24.f);
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

float Label::pixelScale() const {
    const float factor = Director::getInstance()->getContentScaleFactor();
    // relayout divides by this value, so a zero or negative factor falls back to 1.
    return factor > 0.f ? factor : 1.f;
}

void Label::setString(const std::string& text) {
    if (text != m_text) applyText(text);
}

void Label::applyText(const std::string& text) {
    m_text = text;
    bool invalid = false;
    m_codepoints = decodeUtf8(text, &invalid);
    if (invalid) engineLog("Label: text is not valid UTF-8; bad bytes are shown as U+FFFD");
    relayout();
}

void Label::setFontFile(const std::string& fontFile) {
    m_fontFile = fontFile;
    m_face = FontCache::getInstance()->face(fontFile);
    relayout();
}

void Label::setFontSize(float size) {
    m_fontSize = std::max(1.f, size);
    relayout();
}

void Label::setTextColor(const Color4B& color) {
    // The colour enters through the vertices in draw, so neither the layout nor the texture has to
    // be made again.
    m_textColor = color;
}

void Label::setAlignment(TextHAlignment hAlignment) {
    setHorizontalAlignment(hAlignment);
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    m_hAlign = hAlignment;
    m_vAlign = vAlignment;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment hAlignment) {
    m_hAlign = hAlignment;
    relayout();
}

void Label::setVerticalAlignment(TextVAlignment vAlignment) {
    m_vAlign = vAlignment;
    relayout();
}

void Label::setDimensions(float width, float height) {
    m_dimensions = Size(std::max(0.f, width), std::max(0.f, height));
    relayout();
}

void Label::setMaxLineWidth(float width) {
    m_maxLineWidth = std::max(0.f, width);
    relayout();
}

void Label::relayout() {
    m_textureDirty = true;
    // Dropping the old layout first leaves no stale glyphs behind when there is no face.
    m_layout = {};
    if (!m_face) {
        m_lineCount = 0;
        setContentSize(m_dimensions);
        return;
    }
    const float scale = pixelScale();
    TextStyle style;
    // Rounded to whole pixels and at least 1: 24 points at scale 1.5 give 36, while 1 point at
    // scale 0.4 rounds to 0 and is raised to 1.
    style.pixelSize = std::max(1, static_cast<int>(std::lround(m_fontSize * scale)));
    style.boxWidth = static_cast<int>(std::lround(m_dimensions.width * scale));
    style.boxHeight = static_cast<int>(std::lround(m_dimensions.height * scale));
    // A fixed box width wins; the maximum line width counts only when the box width comes to 0
    // pixels.
    style.maxWidth =
        style.boxWidth > 0 ? style.boxWidth : static_cast<int>(std::lround(m_maxLineWidth * scale));
    style.hAlign = m_hAlign;
    style.vAlign = m_vAlign;
    m_layout = layoutText(*m_face, m_codepoints, style);
    m_lineCount = m_layout.lineCount;
    // Back to points: a layout 150 pixels wide at scale 1.5 gives a content width of 100.
    setContentSize(
        Size(static_cast<float>(m_layout.width) / scale, static_cast<float>(m_layout.height) / scale));
}

void Label::draw(RenderQueue& renderer, const AffineTransform& nodeToWorld, uint32_t) {
    if (!m_face || m_layout.glyphs.empty()) return;
    if (m_textureDirty) {
        // Cleared before the attempt, so if no texture comes back it is not tried again at each
        // draw, only after the next relayout.
        m_textureDirty = false;
        m_texture = Texture2D::createWithImage(renderLayout(m_layout), "label");
    }
    if (!m_texture) return;
    const Size& size = getContentSize();
    const Color3B node = getDisplayedColor();
    // Channels multiply as fractions of 255: 255 leaves the other factor unchanged, 128 with 128
    // gives 64.
    const Color3B tint{static_cast<uint8_t>(m_textColor.r * node.r / 255),
                       static_cast<uint8_t>(m_textColor.g * node.g / 255),
                       static_cast<uint8_t>(m_textColor.b * node.b / 255)};
    const auto opacity = static_cast<uint8_t>(m_textColor.a * getDisplayedOpacity() / 255);
    // Asked for premultiplied, to match the blend function given to addTexturedQuads below.
    const Color4B color = vertexColor(tint, opacity, true);
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    // v runs against y: the bottom corners take 1 and the top ones 0, since an Image stores its
    // top row first.
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    std::array<TexturedVertex, 4> quad{};
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = nodeToWorld.apply(corners[i]);
        quad[i] = {p.x, p.y, uv[i].x, uv[i].y, color};
    }
    renderer.addTexturedQuads(m_texture.get(), quad, getGlobalZOrder(), BlendFunc::ALPHA_PREMULTIPLIED);
}

}  // namespace eng
