// Sprites from image sources.
#include "engine/ui/ImageSource.h"

#include "engine/render/Sprite.h"

namespace eng::ui {

// Picks the sprite factory by the source's kind, handing the name on unchanged, so callers treat
// files and sheet frames alike.
Sprite* createSprite(const ImageSource& source) {
    switch (source.kind) {
        case ImageSource::Kind::None:
            return nullptr;
        case ImageSource::Kind::File:
            return Sprite::create(source.name);
        case ImageSource::Kind::Frame:
            return Sprite::createWithSpriteFrameName(source.name);
    }
    return nullptr;
}

}  // namespace eng::ui
