// Batched drawing of sprites that share one texture.
#include "engine/render/SpriteBatchNode.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <span>

namespace eng {

// A null texture from a failed load is passed on, giving a batch without a texture, for which
// visit() queues nothing.
SpriteBatchNode* SpriteBatchNode::create(const std::string& filename) {
    return createWithTexture(TextureCache::getInstance()->addImage(filename));
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture) {
    SpriteBatchNode* batch = initAutoreleased(new SpriteBatchNode(), &SpriteBatchNode::init);
    if (batch != nullptr) batch->m_texture = texture;
    return batch;
}

// A null child fails the cast and is refused as well. Textures are compared by pointer, so a batch
// without a texture accepts only sprites that have none.
bool SpriteBatchNode::accepts(Node* child) const {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        engineLog("SpriteBatchNode: only sprites can be batched");
        return false;
    }
    if (sprite->getTexture() != m_texture.get()) {
        engineLog("SpriteBatchNode: a sprite of another texture cannot join the batch");
        return false;
    }
    return true;
}

// Like the other overloads, checks before calling Node::addChild, so a refused child never becomes
// part of the tree.
void SpriteBatchNode::addChild(Node* child) {
    if (accepts(child)) Node::addChild(child);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder) {
    if (accepts(child)) Node::addChild(child, localZOrder);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    if (accepts(child)) Node::addChild(child, localZOrder, tag);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    if (accepts(child)) Node::addChild(child, localZOrder, name);
}

// Adds exactly four vertices, which keeps the size of m_quads a multiple of four, as the splitting
// in visit() relies on.
void SpriteBatchNode::appendQuad(const std::array<TexturedVertex, 4>& quad) {
    m_quads.insert(m_quads.end(), quad.begin(), quad.end());
}

void SpriteBatchNode::visit(RenderQueue& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) {
    // Quads appended outside a visit would otherwise be drawn too. The children fill the list
    // during Node::visit, so it can be queued only after that call.
    m_quads.clear();
    Node::visit(renderer, parentToWorld, parentFlags);
    if (m_quads.empty() || !m_texture) return;
    // One command holds at most 16383 quads (its index space); larger batches are split.
    constexpr size_t kMaxVertices = 16383 * 4;
    // Steps are whole quads, so none is cut in two. With 20000 quads, or 80000 vertices, the first
    // command takes 65532 vertices and the second 14468. The highest vertex index in a command is
    // 65531, which fits in 16 bits.
    for (size_t first = 0; first < m_quads.size(); first += kMaxVertices) {
        const size_t count = std::min(kMaxVertices, m_quads.size() - first);
        renderer.addTexturedQuads(m_texture.get(),
                                  std::span<const TexturedVertex>(m_quads.data() + first, count),
                                  getGlobalZOrder(), m_blend);
    }
    m_quads.clear();
}

}  // namespace eng
