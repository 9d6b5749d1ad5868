// The render queue: nodes queue commands while the scene is visited (RenderQueue); render() executes
// them in global z-order (ties in queueing order), batching consecutive triangles that share a texture
// and blending. How commands are laid out and what GL state is cached stays in Renderer.cpp.
// Main thread only; execution needs the GL context current.
#pragma once

#include "engine/render/RenderQueue.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture2D.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace eng {

class Renderer final : public RenderQueue {
public:
    // The renderer of the process's GL context.
    static Renderer* getInstance();

    Renderer();
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // ---- Queueing (while visiting): see RenderQueue ------------------------------------------
    void addCommand(const CustomCommand& command) override;
    void addCustomCommand(float globalZOrder, std::function<void()> func) override;
    void addTexturedQuads(Texture2D* texture, std::span<const TexturedVertex> vertices, float globalZOrder,
                          BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED) override;
    void addTexturedTriangles(Texture2D* texture, std::span<const TexturedVertex> vertices,
                              std::span<const uint16_t> indices, float globalZOrder,
                              BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED) override;
    void pushGroup(float globalZOrder, std::function<bool()> onBegin) override;
    void popGroup(std::function<void()> onEnd) override;
    size_t getOpenGroupCount() const override;
    void pushClip(float globalZOrder, const Rect& worldRect) override;
    void popClip(float globalZOrder) override;
    // Commands queued and not yet executed (groups count as one each, plus their contents).
    size_t getQueuedCommandCount() const;

    // ---- Execution --------------------------------------------------------------------------
    // Executes every queued command now and empties the queue. Starts on the screen: the default
    // framebuffer, the director's view port and a projection of its design area (see setScreen).
    // Open groups are closed first with an assertion line. Calls from inside an execution are refused.
    void render();
    // Drops everything queued without drawing.
    void discardQueue();
    // Prepares the first frame ahead of it: builds the programs and draws one transparent pixel with each
    // of them, so that a driver that compiles its code at the first draw (Mesa's software rasteriser does)
    // has done so. The screen's pixels stay as they were. Skipped while commands are queued or without a
    // context.
    void warmUp();
    bool isRendering() const;

    // The screen the execution starts from. Without an explicit screen, the director's view gives its
    // view port and design size; without a view, the current GL view port in pixels is used.
    void setScreen(const Size& designSize, const Viewport& viewport);
    void clearScreenOverride();
    Mat4 screenProjection() const;
    Viewport screenViewport() const;
    Size screenDesignSize() const;

    // ---- State during execution (for custom commands and render targets) ------------------------
    const Mat4& getProjection() const;
    void setProjection(const Mat4& projection);
    const Viewport& getViewport() const;
    void setViewport(const Viewport& viewport);
    uint32_t getFramebuffer() const;
    void bindFramebuffer(uint32_t framebuffer);
    // Draws what is batched so far (before GL calls of one's own).
    void flush();
    // Forgets the cached GL bindings (after GL calls of one's own).
    void invalidateStateCache();

    // ---- Statistics -------------------------------------------------------------------------
    struct Stats {
        unsigned drawCalls = 0;
        // Of those, the ones drawn with blending off because all they drew was opaque.
        unsigned opaqueDrawCalls = 0;
        // Opaque colours over the whole screen, cleared to instead of drawn.
        unsigned screenClears = 0;
        unsigned vertices = 0;
        unsigned commands = 0;
    };
    // Counts of the last render().
    const Stats& getLastStats() const;

private:
    // The queues, the batch being built, the GL state cache and the pipelines (Renderer.cpp).
    struct State;
    struct Command;

    void queueCommand(Command command);
    void retain(Texture2D* texture);
    void executeQueue(uint32_t queue, int depth);
    void appendToBatch(const Command& command);
    bool fillsScreen(const Command& command, Color4B& colour) const;
    bool ensureResources();
    void applyBaseState();
    Viewport worldToPixels(const Rect& worldRect) const;
    void applyClip();

    std::unique_ptr<State> m_state;
};

}  // namespace eng
