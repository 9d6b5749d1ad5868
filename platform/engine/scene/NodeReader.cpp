// The base node reader and the properties every node type shares.
#include "engine/scene/NodeReader.h"

#include "engine/core/Node.h"
#include "engine/ui/LayoutPass.h"
#include "engine/ui/Widget.h"

namespace eng {

// Builds a plain widget and copies the properties common to all node types onto it; derived
// readers replace the creation and reuse the copying.
Node* NodeReader::createNode(const SceneNodeDesc& desc) {
    ui::Widget* node = ui::Widget::create();
    if (node != nullptr) applyNodeProperties(node, desc);
    return node;
}

void NodeReader::applyNodeProperties(Node* node, const SceneNodeDesc& desc) {
    if (node == nullptr) return;
    node->setName(desc.name);
    // Optionals that are not set are skipped, so the node keeps the value its own type chose at
    // creation.
    if (desc.tag) node->setTag(*desc.tag);
    if (desc.anchor) node->setAnchorPoint(*desc.anchor);
    if (desc.size) node->setContentSize(*desc.size);
    node->setPosition(desc.position);
    node->setScale(desc.scale.x, desc.scale.y);
    node->setRotation(desc.rotation);
    node->setVisible(desc.visible);
    node->setLocalZOrder(desc.z);
    node->setOpacity(desc.opacity);
    node->setColor(desc.color);
    if (auto* layoutable = dynamic_cast<ui::Layoutable*>(node)) layoutable->setLayoutRule(desc.layout);
}

}  // namespace eng
