// Scenes and layers: full-screen nodes sized to the design area.
#include "engine/core/Scene.h"

#include "engine/core/Director.h"
#include "engine/core/Layer.h"

namespace eng {
namespace {

// Full-screen nodes are positioned by their bottom-left corner and scale about their centre.
void makeFullScreen(Node* node) {
    node->setIgnoreAnchorPointForPosition(true);
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    node->setContentSize(Director::getInstance()->getWinSize());
}

}  // namespace

Scene* Scene::create() {
    auto* scene = new Scene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool Scene::init() {
    if (!Node::init()) return false;
    makeFullScreen(this);
    return true;
}

Layer* Layer::create() {
    auto* layer = new Layer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool Layer::init() {
    if (!Node::init()) return false;
    makeFullScreen(this);
    return true;
}

void Layer::onAcceleration(Acceleration*, Event*) {}

}  // namespace eng
