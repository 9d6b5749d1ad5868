// Layers: full-screen nodes that levels build on.
#include "engine/core/Layer.h"

#include "engine/core/FullScreen.h"

namespace eng {

Layer* Layer::create() {
    return initAutoreleased(new Layer(), &Layer::init);
}

bool Layer::init() {
    if (!Node::init()) return false;
    detail::makeFullScreen(this);
    return true;
}

void Layer::onAcceleration(Acceleration*, Event*) {}

}  // namespace eng
