// The render queue: nodes queue commands while the scene is visited; render() executes them in global
// z-order (ties in queueing order), batching consecutive triangles that share a texture and blending.
// Main thread only; execution needs the GL context current.
#pragma once

#include "engine/core/Ref.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture2D.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace eng {

// A command that calls a function when the renderer reaches it. Nodes keep one as a member, set it up
// in draw() and queue it with Renderer::addCommand, which copies it.
class CustomCommand {
public:
    void init(float globalZOrder) { m_globalZOrder = globalZOrder; }
    float getGlobalZOrder() const { return m_globalZOrder; }

    // Called during Renderer::render with the GL context current.
    std::function<void()> func;

private:
    float m_globalZOrder = 0.f;
};

class Renderer {
public:
    // The renderer of the process's GL context.
    static Renderer* getInstance();

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // ---- Queueing (while visiting) ------------------------------------------------------------
    // Queues a copy of `command`; one without a function is refused with an assertion line.
    void addCommand(const CustomCommand& command);
    void addCustomCommand(float globalZOrder, std::function<void()> func);
    // Queues quads: four vertices each, corners in order around the quad (e.g. bottom left, bottom
    // right, top right, top left). `texture` null draws the vertex colours alone. A vertex count that
    // is not a multiple of four is refused with an assertion line.
    void addTexturedQuads(Texture2D* texture, std::span<const TexturedVertex> vertices, float globalZOrder,
                          BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED);
    // Queues indexed triangles (three indices each, into `vertices`); out-of-range indices refuse the
    // whole command with an assertion line.
    void addTexturedTriangles(Texture2D* texture, std::span<const TexturedVertex> vertices,
                              std::span<const uint16_t> indices, float globalZOrder,
                              BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED);
    // Opens a group (render targets): it takes the place of one command at `globalZOrder` in the current
    // queue; commands queued until popGroup go into it and are ordered among themselves. When executed,
    // `onBegin` runs first and the `onEnd` given to popGroup last; an `onBegin` answering false skips
    // the group's commands and its `onEnd`.
    void pushGroup(float globalZOrder, std::function<bool()> onBegin);
    // Closes the innermost group; without an open group this is refused with an assertion line.
    void popGroup(std::function<void()> onEnd);
    size_t getOpenGroupCount() const { return m_groupStack.size(); }
    // Clips what is drawn after this point of the queue to an axis-aligned rectangle in world (design)
    // units, until the matching popClip (scroll views). Clips nest: the inner one is intersected with
    // the outer. Both are commands at `globalZOrder`, so give them their content's global z.
    void pushClip(float globalZOrder, const Rect& worldRect);
    void popClip(float globalZOrder);
    // Commands queued and not yet executed (groups count as one each, plus their contents).
    size_t getQueuedCommandCount() const;

    // ---- Execution --------------------------------------------------------------------------
    // Executes every queued command now and empties the queue. Starts on the screen: the default
    // framebuffer, the director's view port and a projection of its design area (see setScreen).
    // Open groups are closed first with an assertion line. Calls from inside an execution are refused.
    void render();
    // Drops everything queued without drawing.
    void discardQueue();
    bool isRendering() const { return m_rendering; }

    // The screen the execution starts from. Without an explicit screen, the director's view gives its
    // view port and design size; without a view, the current GL view port in pixels is used.
    void setScreen(const Size& designSize, const Viewport& viewport);
    void clearScreenOverride() { m_hasScreenOverride = false; }
    Mat4 screenProjection() const;
    Viewport screenViewport() const;
    Size screenDesignSize() const;

    // ---- State during execution (for custom commands and render targets) ------------------------
    const Mat4& getProjection() const { return m_projection; }
    void setProjection(const Mat4& projection);
    const Viewport& getViewport() const { return m_viewport; }
    void setViewport(const Viewport& viewport);
    uint32_t getFramebuffer() const { return m_framebuffer; }
    void bindFramebuffer(uint32_t framebuffer);
    // Draws what is batched so far (before GL calls of one's own).
    void flush();
    // Forgets the cached GL bindings (after GL calls of one's own).
    void invalidateStateCache();

    // ---- Statistics -------------------------------------------------------------------------
    struct Stats {
        unsigned drawCalls = 0;
        unsigned vertices = 0;
        unsigned commands = 0;
    };
    // Counts of the last render().
    const Stats& getLastStats() const { return m_lastStats; }

private:
    enum class Kind : uint8_t { Triangles, Custom, Group };
    struct Command {
        Kind kind;
        float globalZ;
        uint32_t order;
        Texture2D* texture;  // Triangles (kept alive by m_retained)
        BlendFunc blend;
        uint32_t firstVertex, vertexCount, firstIndex, indexCount;
        uint32_t payload;  // Custom: function index; Group: group index
    };
    struct Group {
        uint32_t queue;
        std::function<bool()> onBegin;
        std::function<void()> onEnd;
    };

    std::vector<Command>& currentQueue() { return m_queues[m_groupStack.empty() ? 0 : m_groupStack.back()]; }
    void queueCommand(Command command);
    void retain(Texture2D* texture);
    void executeQueue(uint32_t queue, int depth);
    void appendToBatch(const Command& command);
    bool ensureResources();
    void applyBaseState();
    Viewport worldToPixels(const Rect& worldRect) const;
    void applyClip();

    // Queue, rebuilt every frame.
    std::vector<std::vector<Command>> m_queues;
    std::vector<uint32_t> m_groupStack;
    std::vector<Group> m_groups;
    std::vector<std::function<void()>> m_functions;
    std::vector<TexturedVertex> m_vertices;
    std::vector<uint16_t> m_indices;
    std::vector<RefPtr<Texture2D>> m_retained;
    uint32_t m_nextOrder = 0;

    // The batch being built during execution.
    std::vector<TexturedVertex> m_batchVertices;
    std::vector<uint16_t> m_batchIndices;
    Texture2D* m_batchTexture = nullptr;
    BlendFunc m_batchBlend;
    bool m_batchAllWhite = true;

    // Execution state and cached GL bindings.
    bool m_rendering = false;
    Mat4 m_projection;
    Viewport m_viewport;
    uint32_t m_framebuffer = 0;
    uint32_t m_boundTexture = 0xffffffffu;
    BlendFunc m_currentBlend;
    bool m_blendKnown = false;
    int m_boundPipeline = -1;  // index into m_pipelines, -1 unknown
    bool m_buffersBound = false;
    Stats m_stats;
    Stats m_lastStats;
    struct Clip {
        Viewport box;          // framebuffer pixels
        uint32_t framebuffer;  // clips apply only to the framebuffer they were made in
    };
    std::vector<Clip> m_clipStack;

    bool m_hasScreenOverride = false;
    Size m_screenDesign;
    Viewport m_screenViewport;

    // GL resources of the current context.
    uint64_t m_contextGeneration = 0;
    // 0: texture times vertex colour; 1: texture alone, for batches whose vertices are all opaque white
    // (most pictures), which saves the per-fragment multiply.
    struct Pipeline {
        ShaderProgram program;
        int projectionLocation = -1;
        bool projectionDirty = true;
    };
    Pipeline m_pipelines[2];
    uint32_t m_vertexBuffer = 0;
    uint32_t m_indexBuffer = 0;
    RefPtr<Texture2D> m_whiteTexture;
};

}  // namespace eng
