// Picture: a sprite that can carry a layout rule, so pictures of scene files follow the layout pass.
// Main thread only.
#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/ImageSource.h"
#include "engine/ui/LayoutPass.h"

namespace eng::ui {

class Picture : public Sprite, public Layoutable {
public:
    // A picture of `source` (an empty one for an empty source); a missing file or unknown frame gives
    // one log line naming it and a picture that draws nothing. Autoreleased.
    static Picture* create(const ImageSource& source = {});
    // Replaces the picture; an empty source leaves it as it is.
    void loadImage(const ImageSource& source);

protected:
    Picture() = default;
};

}  // namespace eng::ui
