// Captions on the exercise scene: the text of each voice line from its start to its end, one pill a
// line over the grass at the foot of the screen, lines that overlap stacked upwards in the order they
// began. Its own clock runs while the exercise is paused, as the voice goes on then. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/LayoutPass.h"

class CaptionLayer : public eng::Node, public eng::ui::VisibleSizeFollower {
public:
    // The switch on About ("captionsEnabled", off when absent) and its persisting setter.
    static bool isEnabled();
    static void setEnabled(bool enabled);

    // A layer over the visible area (`origin`, `size`, design units; its content size is `size`)
    // writing in `fontFile` (empty: the default font). Autoreleased.
    static CaptionLayer* create(const eng::Vec2& origin, const eng::Size& size, const std::string& fontFile);

    // Shows the text of the voice line `name` (bare, e.g. "p-1") in the game's language for `seconds`
    // (the line's length). A line the phrase table lacks shows nothing and logs one line; a length of 0
    // or less (no sound file to time it by) shows nothing.
    void showLine(const std::string& name, double seconds);

    // The texts shown now, bottom first.
    std::vector<std::string> shownTexts() const;

    // A turned screen: the pills shown stand again at the foot of the new visible area.
    void onVisibleSizeChanged(const eng::Size& after) override;

    void update(float dt) override;
    void onExit() override;

protected:
    CaptionLayer() = default;

private:
    struct Shown {
        std::string name;
        std::string text;
        eng::Node* pill;  // a child of this layer
        double left;      // seconds until the line ends
    };
    void hide(size_t index);
    // Stacks the pills from the foot of the visible area upwards.
    void restack();

    eng::Vec2 m_origin;
    std::string m_fontFile;
    std::vector<Shown> m_shown;
};
