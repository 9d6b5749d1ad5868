// Button: a widget showing a normal, a pressed and a disabled picture (files or sheet frames) and an
// optional title, that clicks when a touch that began on it ends on it. Main thread only.
#pragma once

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/ImageSource.h"
#include "engine/ui/Widget.h"

#include <string>

namespace eng::ui {

class Button : public Widget {
public:
    // A touch-enabled button with no pictures. Autoreleased.
    static Button* create();
    // A button with the three pictures (empty sources are left out). Autoreleased.
    static Button* create(const ImageSource& normal, const ImageSource& pressed = {},
                          const ImageSource& disabled = {});
    bool init() override;

    // ---- Pictures -------------------------------------------------------------------------------
    // Each picture is stretched over the button's content size. Until a size is set, the button is as
    // large as its normal picture. Without a pressed picture the normal one shows while pressed;
    // without a disabled picture the normal one shows dimmed while disabled.
    void loadTextures(const ImageSource& normal, const ImageSource& pressed = {},
                      const ImageSource& disabled = {});
    void loadTextureNormal(const ImageSource& source);
    void loadTexturePressed(const ImageSource& source);
    void loadTextureDisabled(const ImageSource& source);

    // While pressed the picture and the title zoom by 1 + zoom scale (default 0.1) when enabled.
    void setPressedActionEnabled(bool enabled);
    bool isPressedActionEnabled() const { return m_pressedActionEnabled; }
    void setZoomScale(float scale);
    float getZoomScale() const { return m_zoomScale; }

    // ---- Title ----------------------------------------------------------------------------------
    // The title is a label centred on the button, made on first use (default font, 24 points, white).
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& fontFile);
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    // The title label, or null before any title was set.
    Label* getTitleLabel() const { return m_title.get(); }

    // An explicit size: the pictures stretch to it and it no longer follows the normal picture.
    void setContentSize(const Size& size) override;

    void draw(RenderQueue& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

protected:
    Button() = default;
    void onPressStateChanged() override;

private:
    enum class Look { Normal, Pressed, Disabled };
    Look currentLook() const;
    Label* ensureTitle();
    void placeTitle();
    static void load(RefPtr<Sprite>& slot, const ImageSource& source);

    RefPtr<Sprite> m_normal;
    RefPtr<Sprite> m_pressed;
    RefPtr<Sprite> m_disabled;
    RefPtr<Label> m_title;  // also a child
    bool m_sizeSet = false;
    bool m_pressedActionEnabled = false;
    float m_zoomScale = 0.1f;
};

}  // namespace eng::ui
