// Internal to the core: the set-up that scenes and layers share.
#pragma once

#include "engine/core/Director.h"
#include "engine/core/Node.h"

namespace eng::detail {

// Full-screen nodes are positioned by their bottom-left corner, scale about their centre and span the
// design area.
inline void makeFullScreen(Node* node) {
    node->setIgnoreAnchorPointForPosition(true);
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    node->setContentSize(Director::getInstance()->getWinSize());
}

}  // namespace eng::detail
