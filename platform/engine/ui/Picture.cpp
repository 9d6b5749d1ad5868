// Picture: sprite loading from an image source.
#include "engine/ui/Picture.h"

namespace eng::ui {

// Creates an initialized sprite first and then loads the source into it in place, so the same
// loadImage serves both creation and later replacement of the picture.
Picture* Picture::create(const ImageSource& source) {
    Picture* picture = initAutoreleased(new Picture(), &Picture::init);
    if (picture != nullptr) picture->loadImage(source);
    return picture;
}

void Picture::loadImage(const ImageSource& source) {
    switch (source.kind) {
        case ImageSource::Kind::None:
            break;
        case ImageSource::Kind::File:
            setTexture(source.name);
            break;
        case ImageSource::Kind::Frame:
            setSpriteFrame(source.name);
            break;
    }
}

}  // namespace eng::ui
