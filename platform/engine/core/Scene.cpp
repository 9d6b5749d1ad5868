// Scenes: the full-screen roots that the director runs.
#include "engine/core/Scene.h"

#include "engine/core/FullScreen.h"

namespace eng {

Scene* Scene::create() {
    return initAutoreleased(new Scene(), &Scene::init);
}

bool Scene::init() {
    if (!Node::init()) return false;
    detail::makeFullScreen(this);
    return true;
}

}  // namespace eng
