// SpriteBatchNode: draws all its sprite children, which share its texture, as one command.
#pragma once

#include "engine/core/Node.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture2D.h"

#include <array>
#include <string>
#include <vector>

namespace eng {

class Sprite;

class SpriteBatchNode : public Node {
public:
    // Autoreleased; a missing picture gives one log line and a batch that draws nothing.
    static SpriteBatchNode* create(const std::string& filename);
    static SpriteBatchNode* createWithTexture(Texture2D* texture);

    Texture2D* getTexture() const { return m_texture.get(); }
    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    // Only sprites of the batch's texture are accepted; anything else is refused with a log line.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;

    // Visits the children, which hand their quads to the batch, then queues them in one command at the
    // batch's global z. Sprites below a batched sprite are drawn on their own.
    void visit(RenderQueue& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) override;
    // Called by a child sprite while the batch is visited.
    void appendQuad(const std::array<TexturedVertex, 4>& quad);

protected:
    SpriteBatchNode() = default;

private:
    bool accepts(Node* child) const;

    RefPtr<Texture2D> m_texture;
    BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
    std::vector<TexturedVertex> m_quads;
};

}  // namespace eng
