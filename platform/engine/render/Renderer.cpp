// Render queue execution over one GLSL program, one streaming vertex buffer and a white texture for
// untextured colours.
#include "engine/render/Renderer.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/GLView.h"
#include "engine/render/GLContext.h"
#include "engine/render/Image.h"
#include "engine/render/ShaderProgram.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace eng {

namespace {

// Records drawing commands while the scene is visited and turns them into GL calls in render().
// Queueing copies vertices, indices and functions into shared arrays, and small commands refer to
// them by index, in one queue for the screen and one for each group. render() orders each queue by
// global z, merges neighbouring triangle commands into batches and draws a batch in flush().
// Whatever changes GL state must flush first, because pending vertices belong to the old state.
// The queue is emptied after every render(), drawn or not.
constexpr const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_projection;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

constexpr const char* kFragmentShader = R"(
precision mediump float;
varying vec2 v_texCoord;
varying vec4 v_color;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Shares the vertex layout of the coloured pair but leaves the colour attribute unread. Position
// and texture coordinate must keep the same attribute slots in both programs, since flush() sets
// the pointers once for both.
constexpr const char* kPlainVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

// Gives the same result as the coloured shader when every vertex is opaque white, because that
// multiplies by 1.
constexpr const char* kPlainFragmentShader = R"(
precision mediump float;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

constexpr Color4B kOpaqueWhite{255, 255, 255, 255};

// Index space of one draw call.
constexpr size_t kMaxBatchVertices = 65535;
// Groups nested deeper than this are not executed (a render target drawing itself).
constexpr int kMaxGroupDepth = 16;

enum class Kind : uint8_t { Triangles, Custom, Group };

}  // namespace

// One queued step, small enough to copy and sort. It holds positions in the arrays of State, not
// pointers into them, so those arrays may grow while commands wait.
struct Renderer::Command {
    Kind kind;
    float globalZ;
    uint32_t order;
    Texture2D* texture;  // Triangles (kept alive by State::retained)
    BlendFunc blend;
    // Ranges in State::vertices and State::indices. The index values themselves count from the
    // command's own first vertex, not from the start of the array.
    uint32_t firstVertex, vertexCount, firstIndex, indexCount;
    uint32_t payload;  // Custom: function index; Group: group index
};

// Everything the renderer remembers, in four lifetimes: the queue lasts one frame, the batch until
// the next flush(), the cached bindings until invalidateStateCache(), and the GL resources as long
// as their context.
struct Renderer::State {
    struct Group {
        uint32_t queue;
        std::function<bool()> onBegin;
        std::function<void()> onEnd;
    };
    // 0: texture times vertex colour; 1: texture alone, for batches whose vertices are all opaque white
    // (most pictures), which saves the per-fragment multiply.
    struct Pipeline {
        ShaderProgram program;
        int projectionLocation = -1;
        // A uniform belongs to its program, so each pipeline needs its own upload after the
        // projection changes.
        bool projectionDirty = true;
    };
    struct Clip {
        Viewport box;          // framebuffer pixels
        uint32_t framebuffer;  // clips apply only to the framebuffer they were made in
    };

    // Queue 0 is the screen's; otherwise the innermost open group's queue receives the command.
    // The reference does not survive a pushGroup(), which may move the queues.
    std::vector<Command>& currentQueue() { return queues[groupStack.empty() ? 0 : groupStack.back()]; }

    // Queue, rebuilt every frame.
    std::vector<std::vector<Command>> queues;
    std::vector<uint32_t> groupStack;
    std::vector<Group> groups;
    std::vector<std::function<void()>> functions;
    std::vector<TexturedVertex> vertices;
    std::vector<uint16_t> indices;
    // Holds a reference to each queued texture until discardQueue(), so a node may let go of its
    // picture between queueing and drawing.
    std::vector<RefPtr<Texture2D>> retained;
    uint32_t nextOrder = 0;

    // The batch being built during execution.
    std::vector<TexturedVertex> batchVertices;
    std::vector<uint16_t> batchIndices;
    Texture2D* batchTexture = nullptr;
    BlendFunc batchBlend;
    // True for an empty batch and cleared by the first vertex of another colour; it picks the
    // plain pipeline in flush().
    bool batchAllWhite = true;
    bool batchAllOpaque = true;  // every vertex colour's alpha is 255

    // Execution state and cached GL bindings.
    bool rendering = false;
    Mat4 projection;
    Viewport viewport;
    uint32_t framebuffer = 0;
    // This start value, also written by invalidateStateCache(), stands for an unknown binding and
    // makes the next flush() bind its texture.
    uint32_t boundTexture = 0xffffffffu;
    BlendFunc currentBlend;
    bool blendKnown = false;
    int boundPipeline = -1;  // index into pipelines, -1 unknown
    bool buffersBound = false;
    Stats stats;
    Stats lastStats;
    // Each box is already cut down to the ones around it, so only the top one is ever applied.
    std::vector<Clip> clipStack;

    bool hasScreenOverride = false;
    Size screenDesign;
    Viewport screenViewport;

    // GL resources of the current context.
    uint64_t contextGeneration = 0;
    Pipeline pipelines[2];
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    RefPtr<Texture2D> whiteTexture;
};

Renderer* Renderer::getInstance() {
    return Engine::part<Renderer>(EnginePart::Renderer, [] { return new Renderer(); });
}

Renderer::Renderer() : m_state(std::make_unique<State>()) {
    // Queue 0 must exist before anything is queued, since currentQueue() indexes it without a
    // check.
    m_state->queues.emplace_back();
}

Renderer::~Renderer() {
    // Buffer names mean something only in the context that made them. In a later one the same
    // numbers could belong to other buffers, so they are deleted only while their own context is
    // current.
    if (glcontext::isAlive() && m_state->contextGeneration == glcontext::generation()) {
        if (m_state->vertexBuffer) glDeleteBuffers(1, &m_state->vertexBuffer);
        if (m_state->indexBuffer) glDeleteBuffers(1, &m_state->indexBuffer);
    } else {
        for (State::Pipeline& p : m_state->pipelines) p.program.abandon();
    }
}

// ---- Queueing ---------------------------------------------------------------------------------

void Renderer::queueCommand(Command command) {
    command.order = m_state->nextOrder++;
    m_state->currentQueue().push_back(command);
}

void Renderer::retain(Texture2D* texture) {
    // Compares with the last entry only, which is enough to keep a run of commands with one
    // texture from adding a reference each. A texture that returns later is simply listed again.
    if (texture && (m_state->retained.empty() || m_state->retained.back().get() != texture))
        m_state->retained.emplace_back(texture);
}

void Renderer::addCommand(const CustomCommand& command) {
    addCustomCommand(command.getGlobalZOrder(), command.func);
}

void Renderer::addCustomCommand(float globalZOrder, std::function<void()> func) {
    if (!func) {
        ENG_ASSERT_LOG();
        return;
    }
    // The function goes in first, so that size() - 1 below is its index.
    m_state->functions.push_back(std::move(func));
    queueCommand({Kind::Custom,
                  globalZOrder,
                  0,
                  nullptr,
                  {},
                  0,
                  0,
                  0,
                  0,
                  static_cast<uint32_t>(m_state->functions.size() - 1)});
}

void Renderer::addTexturedQuads(Texture2D* texture, std::span<const TexturedVertex> vertices,
                                float globalZOrder, BlendFunc blend) {
    // With the multiple of four, the limit works out at 65532 vertices, whose highest index,
    // 65531, fits in 16 bits.
    if (vertices.size() % 4 != 0 || vertices.size() > kMaxBatchVertices) {
        ENG_ASSERT_LOG();
        return;
    }
    if (vertices.empty()) return;
    const auto firstVertex = static_cast<uint32_t>(m_state->vertices.size());
    const auto firstIndex = static_cast<uint32_t>(m_state->indices.size());
    m_state->vertices.insert(m_state->vertices.end(), vertices.begin(), vertices.end());
    // Each quad becomes two triangles sharing the diagonal from corner 0 to corner 2. The second
    // quad of a command starts at base 4 and gets 4, 5, 6, 6, 7, 4.
    for (uint16_t q = 0; q < vertices.size() / 4; ++q) {
        const auto base = static_cast<uint16_t>(q * 4);
        for (uint16_t i : {0, 1, 2, 2, 3, 0}) m_state->indices.push_back(static_cast<uint16_t>(base + i));
    }
    retain(texture);
    queueCommand({Kind::Triangles, globalZOrder, 0, texture, blend, firstVertex,
                  static_cast<uint32_t>(vertices.size()), firstIndex,
                  static_cast<uint32_t>(m_state->indices.size() - firstIndex), 0});
}

void Renderer::addTexturedTriangles(Texture2D* texture, std::span<const TexturedVertex> vertices,
                                    std::span<const uint16_t> indices, float globalZOrder, BlendFunc blend) {
    // Indices are checked here because batching later adds an offset to them: one past the end
    // would then pick up a vertex of another command.
    if (indices.size() % 3 != 0 || vertices.size() > kMaxBatchVertices ||
        std::any_of(indices.begin(), indices.end(), [&](uint16_t i) { return i >= vertices.size(); })) {
        ENG_ASSERT_LOG();
        return;
    }
    // Vertices without indices draw nothing, so they are not stored either.
    if (indices.empty()) return;
    const auto firstVertex = static_cast<uint32_t>(m_state->vertices.size());
    const auto firstIndex = static_cast<uint32_t>(m_state->indices.size());
    m_state->vertices.insert(m_state->vertices.end(), vertices.begin(), vertices.end());
    m_state->indices.insert(m_state->indices.end(), indices.begin(), indices.end());
    retain(texture);
    queueCommand({Kind::Triangles, globalZOrder, 0, texture, blend, firstVertex,
                  static_cast<uint32_t>(vertices.size()), firstIndex, static_cast<uint32_t>(indices.size()),
                  0});
}

void Renderer::pushGroup(float globalZOrder, std::function<bool()> onBegin) {
    const auto queue = static_cast<uint32_t>(m_state->queues.size());
    m_state->queues.emplace_back();
    m_state->groups.push_back({queue, std::move(onBegin), {}});
    queueCommand({Kind::Group,
                  globalZOrder,
                  0,
                  nullptr,
                  {},
                  0,
                  0,
                  0,
                  0,
                  static_cast<uint32_t>(m_state->groups.size() - 1)});
    // Opened only after the group's command is queued: that command belongs in the surrounding
    // queue, and the ones that follow go into the new one.
    m_state->groupStack.push_back(queue);
}

void Renderer::popGroup(std::function<void()> onEnd) {
    if (m_state->groupStack.empty()) {
        ENG_ASSERT_LOG();
        return;
    }
    const uint32_t queue = m_state->groupStack.back();
    m_state->groupStack.pop_back();
    // Searches from the newest group back. Groups nested in this one and already closed come first
    // in that order, so the match is by queue number rather than by position.
    for (auto it = m_state->groups.rbegin(); it != m_state->groups.rend(); ++it) {
        if (it->queue == queue) {
            it->onEnd = std::move(onEnd);
            break;
        }
    }
}

void Renderer::pushClip(float globalZOrder, const Rect& worldRect) {
    addCustomCommand(globalZOrder, [this, worldRect] {
        flush();
        // The rectangle becomes pixels when the command runs, not when it is queued, because a
        // render target may have changed the projection and view port by then.
        Viewport box = worldToPixels(worldRect);
        if (!m_state->clipStack.empty() && m_state->clipStack.back().framebuffer == m_state->framebuffer) {
            const Viewport& outer = m_state->clipStack.back().box;
            const int x0 = std::max(box.x, outer.x), y0 = std::max(box.y, outer.y);
            const int x1 = std::min(box.x + box.width, outer.x + outer.width);
            const int y1 = std::min(box.y + box.height, outer.y + outer.height);
            // An outer box from x 0 to 100 and an inner one from 80 to 150 leave 80 to 100, a
            // width of 20. Boxes that do not meet get size 0, which clips everything away;
            // glScissor refuses a negative size.
            box = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        }
        m_state->clipStack.push_back({box, m_state->framebuffer});
        applyClip();
    });
}

void Renderer::popClip(float globalZOrder) {
    addCustomCommand(globalZOrder, [this] {
        // The check runs at execution, in z order: a pop with a lower global z than its push
        // arrives first and finds no clip.
        if (m_state->clipStack.empty()) {
            ENG_ASSERT_LOG();
            return;
        }
        flush();
        m_state->clipStack.pop_back();
        applyClip();
    });
}

// With a design width of 960 over a view port 1920 pixels wide at x 0, x = 240 maps to -0.5 in
// clip space and then to 0.25 * 1920 = pixel 480.
Viewport Renderer::worldToPixels(const Rect& worldRect) const {
    // Through the projection to clip space, then the view port (2D projections only).
    const float* m = m_state->projection.m;
    auto toPixels = [&](float x, float y) {
        const float ndcX = m[0] * x + m[4] * y + m[12];
        const float ndcY = m[1] * x + m[5] * y + m[13];
        return Vec2(m_state->viewport.x + (ndcX + 1.f) * 0.5f * m_state->viewport.width,
                    m_state->viewport.y + (ndcY + 1.f) * 0.5f * m_state->viewport.height);
    };
    const Vec2 a = toPixels(worldRect.getMinX(), worldRect.getMinY());
    const Vec2 b = toPixels(worldRect.getMaxX(), worldRect.getMaxY());
    // Minimum and maximum are taken after the mapping, since a projection may flip an axis. The
    // edges are rounded rather than the size, so two rectangles that share an edge also share its
    // pixel.
    const int x0 = static_cast<int>(std::lround(std::min(a.x, b.x)));
    const int y0 = static_cast<int>(std::lround(std::min(a.y, b.y)));
    const int x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
    const int y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
    return {x0, y0, x1 - x0, y1 - y0};
}

// A clip made in one framebuffer has no meaning in another, so the scissor is off while a
// different one is bound and comes back when bindFramebuffer() returns to the first.
void Renderer::applyClip() {
    if (m_state->clipStack.empty() || m_state->clipStack.back().framebuffer != m_state->framebuffer) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Viewport& box = m_state->clipStack.back().box;
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.x, box.y, box.width, box.height);
}

size_t Renderer::getOpenGroupCount() const {
    return m_state->groupStack.size();
}

// Counts the commands of every queue, including those inside groups and the group commands
// themselves.
size_t Renderer::getQueuedCommandCount() const {
    size_t n = 0;
    for (const auto& q : m_state->queues) n += q.size();
    return n;
}

void Renderer::discardQueue() {
    // Drops the group queues but keeps the first one, which currentQueue() relies on. Clearing the
    // vectors leaves their capacity in place for the next frame.
    m_state->queues.resize(1);
    m_state->queues[0].clear();
    m_state->groupStack.clear();
    m_state->groups.clear();
    m_state->functions.clear();
    m_state->vertices.clear();
    m_state->indices.clear();
    m_state->retained.clear();
    m_state->nextOrder = 0;
}

// ---- Screen -----------------------------------------------------------------------------------

void Renderer::setScreen(const Size& designSize, const Viewport& viewport) {
    m_state->hasScreenOverride = true;
    m_state->screenDesign = designSize;
    m_state->screenViewport = viewport;
}

void Renderer::clearScreenOverride() {
    m_state->hasScreenOverride = false;
}

// Takes the first source that has an answer: the override, the view's rectangle scaled by the
// window zoom, then GL's own view port. A rectangle 960 wide at zoom 0.5 gives 480 pixels.
Viewport Renderer::screenViewport() const {
    if (m_state->hasScreenOverride) return m_state->screenViewport;
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        // The view port is in frame pixels; a zoomed desktop window draws the frame scaled.
        const Rect& r = view->getViewPortRect();
        const float zoom = view->getFrameZoomFactor() > 0.f ? view->getFrameZoomFactor() : 1.f;
        if (r.size.width > 0 && r.size.height > 0) {
            return {static_cast<int>(std::lround(r.origin.x * zoom)),
                    static_cast<int>(std::lround(r.origin.y * zoom)),
                    static_cast<int>(std::lround(r.size.width * zoom)),
                    static_cast<int>(std::lround(r.size.height * zoom))};
        }
    }
    // Starts at 1 by 1 so that, without a context, the size is not zero and screenProjection()
    // does not divide by zero.
    GLint vp[4] = {0, 0, 1, 1};
    if (glcontext::isAlive()) glGetIntegerv(GL_VIEWPORT, vp);
    return {vp[0], vp[1], vp[2], vp[3]};
}

Size Renderer::screenDesignSize() const {
    if (m_state->hasScreenOverride) return m_state->screenDesign;
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        const Size& s = view->getDesignResolutionSize();
        if (s.width > 0 && s.height > 0) return s;
    }
    // With no design size known, one unit is one pixel.
    const Viewport vp = screenViewport();
    return {static_cast<float>(vp.width), static_cast<float>(vp.height)};
}

Mat4 Renderer::screenProjection() const {
    const Size s = screenDesignSize();
    // The origin is the lower left corner of the screen: x = 0 maps to -1 and x = width to 1.
    return Mat4::ortho(0.f, s.width, 0.f, s.height);
}

// ---- Execution state --------------------------------------------------------------------------

const Mat4& Renderer::getProjection() const {
    return m_state->projection;
}

const Viewport& Renderer::getViewport() const {
    return m_state->viewport;
}

uint32_t Renderer::getFramebuffer() const {
    return m_state->framebuffer;
}

bool Renderer::isRendering() const {
    return m_state->rendering;
}

const Renderer::Stats& Renderer::getLastStats() const {
    return m_state->lastStats;
}

void Renderer::setProjection(const Mat4& projection) {
    // An unchanged matrix returns before the flush, so setting it again does not split a batch.
    if (projection == m_state->projection) return;
    // Pending vertices were queued for the old matrix and must be drawn before it is replaced.
    flush();
    m_state->projection = projection;
    for (State::Pipeline& p : m_state->pipelines) p.projectionDirty = true;
}

void Renderer::setViewport(const Viewport& viewport) {
    flush();
    m_state->viewport = viewport;
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

// Changes only the target and its scissor. The view port and projection stay as they were, and a
// target of another size needs its own.
void Renderer::bindFramebuffer(uint32_t framebuffer) {
    flush();
    m_state->framebuffer = framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    applyClip();
}

// Forgets what is bound, so the next flush() sets everything again. Needed after any code that
// talks to GL directly, because the cached values may then no longer be true.
void Renderer::invalidateStateCache() {
    m_state->boundTexture = 0xffffffffu;
    m_state->blendKnown = false;
    m_state->boundPipeline = -1;
    m_state->buffersBound = false;
    for (State::Pipeline& p : m_state->pipelines) p.projectionDirty = true;
}

bool Renderer::ensureResources() {
    if (!glcontext::isAlive()) return false;
    // A matching generation is not enough: it is stored before the programs are built, so both
    // must also have a name.
    if (m_state->contextGeneration == glcontext::generation() &&
        m_state->pipelines[0].program.getName() != 0 && m_state->pipelines[1].program.getName() != 0) {
        return true;
    }
    // A new context: whatever was made in the old one is gone with it.
    for (State::Pipeline& p : m_state->pipelines) p.program.abandon();
    m_state->vertexBuffer = m_state->indexBuffer = 0;
    m_state->whiteTexture.reset();
    m_state->contextGeneration = glcontext::generation();
    if (!m_state->pipelines[0].program.build(kVertexShader, kFragmentShader, "textured-colour") ||
        !m_state->pipelines[1].program.build(kPlainVertexShader, kPlainFragmentShader, "textured")) {
        return false;
    }
    for (State::Pipeline& p : m_state->pipelines) {
        p.projectionLocation = p.program.uniformLocation("u_projection");
        // glUniform1i acts on the program in use, so each must be made current first. Texture unit
        // 0 is the one flush() activates, and the setting stays with the program.
        glUseProgram(p.program.getName());
        glUniform1i(p.program.uniformLocation("u_texture"), 0);
    }
    glGenBuffers(1, &m_state->vertexBuffer);
    glGenBuffers(1, &m_state->indexBuffer);
    // One white texel lets untextured commands use the same shaders: white times the vertex colour
    // is the vertex colour.
    Image white;
    white.width = white.height = 1;
    white.pixels = {255, 255, 255, 255};
    m_state->whiteTexture = Texture2D::createWithImage(white, "white");
    // Building the programs and loading the texture changed bindings without going through the
    // cache.
    invalidateStateCache();
    return m_state->whiteTexture != nullptr;
}

// Puts GL into a known state at the start of each render(), whatever ran since the last one. The
// projection is assigned directly, which works because invalidateStateCache() has already marked
// both pipelines for upload.
void Renderer::applyBaseState() {
    invalidateStateCache();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    m_state->clipStack.clear();
    m_state->framebuffer = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_state->viewport = screenViewport();
    glViewport(m_state->viewport.x, m_state->viewport.y, m_state->viewport.width, m_state->viewport.height);
    m_state->projection = screenProjection();
}

// ---- Execution --------------------------------------------------------------------------------

void Renderer::render() {
    // A queued function may end up here. Running again would execute and then discard the queue
    // that is still being walked.
    if (m_state->rendering) {
        engineLog("Renderer: render() called while rendering; ignored");
        return;
    }
    if (!m_state->groupStack.empty()) {
        ENG_ASSERT_LOG();
        // Commands of a group left open still run, since its command is already queued; there is
        // just no end function to call.
        m_state->groupStack.clear();
    }
    m_state->stats = {};
    if (ensureResources()) {
        m_state->rendering = true;
        applyBaseState();
        executeQueue(0, 0);
        // The last batch has no later command to push it out.
        flush();
        if (!m_state->clipStack.empty()) {
            engineLog("Renderer: %zu clips left open at the end of the queue", m_state->clipStack.size());
            m_state->clipStack.clear();
            glDisable(GL_SCISSOR_TEST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_state->rendering = false;
    } else if (getQueuedCommandCount() > 0) {
        engineLog("Renderer: no GL context; %zu commands dropped", getQueuedCommandCount());
    }
    m_state->lastStats = m_state->stats;
    // Reached without a context as well, so commands do not pile up from frame to frame while
    // nothing can be drawn.
    discardQueue();
}

void Renderer::warmUp() {
    // render() discards the whole queue at its end, so this runs only when nothing is waiting in
    // it.
    if (m_state->rendering || getQueuedCommandCount() > 0 || !ensureResources()) return;
    Image clear;
    clear.width = clear.height = 1;
    clear.pixels = {0, 0, 0, 0};
    RefPtr<Texture2D> texture(Texture2D::createWithImage(std::move(clear), "warm-up"));
    if (!texture) return;
    // White vertices draw with the plain program, tinted ones with the colour program; with premultiplied
    // blending a transparent texel (and a transparent tint) adds nothing.
    for (const Color4B color : {Color4B{255, 255, 255, 255}, Color4B{0, 0, 0, 0}}) {
        const TexturedVertex quad[4] = {{0.f, 0.f, 0.f, 0.f, color},
                                        {1.f, 0.f, 1.f, 0.f, color},
                                        {1.f, 1.f, 1.f, 1.f, color},
                                        {0.f, 1.f, 0.f, 1.f, color}};
        addTexturedQuads(texture.get(), quad, 0.f);
        // Each colour gets its own render(). Queued together, the two quads would share one batch,
        // and the tinted one would send both through the colour program, leaving the plain one
        // unused.
        render();
    }
}

void Renderer::executeQueue(uint32_t queue, int depth) {
    std::vector<Command>& commands = m_state->queues[queue];
    m_state->stats.commands += static_cast<unsigned>(commands.size());
    const bool sameZ = std::all_of(commands.begin(), commands.end(),
                                   [&](const Command& c) { return c.globalZ == commands.front().globalZ; });
    // The sort must be stable, because commands of equal z draw in queueing order: z values 0, 1,
    // 0 run as first, third, second. A queue with a single z skips it.
    if (!sameZ) {
        std::stable_sort(commands.begin(), commands.end(),
                         [](const Command& a, const Command& b) { return a.globalZ < b.globalZ; });
    }
    // Commands are re-read by index: a function that queues more commands may grow the queues (what
    // it queues is dropped with the rest of the queue at the end of render()).
    const size_t count = commands.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy, since the vector may move under a reference when a function queues more.
        const Command c = m_state->queues[queue][i];
        switch (c.kind) {
            case Kind::Triangles:
                appendToBatch(c);
                break;
            case Kind::Custom: {
                // Whatever was queued before the function must be on the target before the
                // function draws or changes state.
                flush();
                // Copied because queueing from inside the function may move the array that holds
                // it while it is running.
                std::function<void()> fn = m_state->functions[c.payload];
                fn();
                invalidateStateCache();
                break;
            }
            case Kind::Group: {
                flush();
                // The screen's queue has depth 0, so sixteen levels of groups below it run. A
                // deeper one is skipped whole, without its begin or end function.
                if (depth >= kMaxGroupDepth) {
                    ENG_ASSERT_LOG();
                    break;
                }
                const State::Group group = m_state->groups[c.payload];
                if (group.onBegin && !group.onBegin()) break;
                executeQueue(group.queue, depth + 1);
                // The group's last batch must reach its target before the end function switches
                // back to another one.
                flush();
                if (group.onEnd) group.onEnd();
                break;
            }
        }
    }
}

// True when a clear would leave the same pixels as this command. The cheap tests come first, since
// every triangle command passes through here.
bool Renderer::fillsScreen(const Command& c, Color4B& colour) const {
    if (c.texture != nullptr || c.vertexCount != 4 || c.indexCount != 6 || m_state->framebuffer != 0)
        return false;
    // In these modes a source with full alpha replaces what lies below. Under additive or multiply
    // blending the old pixels still count, so a clear would be wrong.
    if (!(c.blend == BlendFunc::ALPHA_PREMULTIPLIED || c.blend == BlendFunc::ALPHA_NON_PREMULTIPLIED ||
          c.blend == BlendFunc::DISABLE)) {
        return false;
    }
    const TexturedVertex* v = m_state->vertices.data() + c.firstVertex;
    colour = v[0].color;
    if (colour.a != 255 ||
        !std::all_of(v, v + 4, [&](const TexturedVertex& each) { return each.color == colour; }))
        return false;
    // Two triangles over one axis-aligned rectangle: 0 and 2, 1 and 3 opposite corners, as quads come.
    static constexpr uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};
    if (!std::equal(kQuad, kQuad + 6, m_state->indices.begin() + c.firstIndex)) return false;
    // Tests that two opposite corners sit at the two extremes of one axis, in either order. A
    // square turned by 45 degrees has corners 0 and 2 at the same x, fails, and is drawn as usual.
    const auto corner = [](float a, float b, float c1, float c2) {
        return (a == c1 && b == c2) || (a == c2 && b == c1);
    };
    const float x0 = std::min({v[0].x, v[1].x, v[2].x, v[3].x}),
                x1 = std::max({v[0].x, v[1].x, v[2].x, v[3].x});
    const float y0 = std::min({v[0].y, v[1].y, v[2].y, v[3].y}),
                y1 = std::max({v[0].y, v[1].y, v[2].y, v[3].y});
    if (!corner(v[0].x, v[2].x, x0, x1) || !corner(v[0].y, v[2].y, y0, y1) ||
        !corner(v[1].x, v[3].x, x0, x1) || !corner(v[1].y, v[3].y, y0, y1)) {
        return false;
    }
    // A clear covers the whole framebuffer (within the clip, as the quad would be): the quad must too.
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view == nullptr) return false;
    const float zoom = view->getFrameZoomFactor() > 0.f ? view->getFrameZoomFactor() : 1.f;
    const Size screen = view->getFrameSize();
    // Compared with the whole frame, not the view port, because a clear also paints the bars
    // beside it. With a frame of 1920 and a picture from 240 to 1680, covered.x is 240 and the
    // quad is drawn normally.
    const Viewport covered = worldToPixels(Rect(x0, y0, x1 - x0, y1 - y0));
    return covered.x <= 0 && covered.y <= 0 &&
           covered.x + covered.width >= std::lround(screen.width * zoom) &&
           covered.y + covered.height >= std::lround(screen.height * zoom);
}

void Renderer::appendToBatch(const Command& c) {
    // One opaque colour over the whole screen (a scene's background) hides all drawn before it: a clear
    // to that colour gives the same pixels for a fraction of the cost of shading every pixel.
    Color4B colour;
    if (fillsScreen(c, colour)) {
        // Without this the pending batch would be drawn after the clear and show on top of it.
        flush();
        glClearColor(colour.r / 255.f, colour.g / 255.f, colour.b / 255.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        m_state->stats.screenClears++;
        return;
    }
    Texture2D* texture = c.texture ? c.texture : m_state->whiteTexture.get();
    // Asked before the batch is touched, so a texture that fails costs only its own command.
    if (!texture->prepare()) return;  // logged once by the texture
    // A batch is one draw call and so has one texture, one blend mode and 16-bit indices. With
    // 65000 vertices waiting, a command of 600 would pass the limit and starts a new batch.
    if (!m_state->batchVertices.empty() &&
        (texture != m_state->batchTexture || !(c.blend == m_state->batchBlend) ||
         m_state->batchVertices.size() + c.vertexCount > kMaxBatchVertices)) {
        flush();
    }
    m_state->batchTexture = texture;
    m_state->batchBlend = c.blend;
    // Read after the possible flush, which resets it to 0. With 8 vertices in the batch, a
    // command's index 2 becomes 10; the limit above keeps the sum within 16 bits.
    const auto base = static_cast<uint16_t>(m_state->batchVertices.size());
    const auto first = m_state->vertices.begin() + c.firstVertex;
    const auto last = first + c.vertexCount;
    // Once false it stays false until flush(), so later commands of the batch are not scanned.
    if (m_state->batchAllWhite) {
        m_state->batchAllWhite =
            std::all_of(first, last, [](const TexturedVertex& v) { return v.color == kOpaqueWhite; });
    }
    if (m_state->batchAllOpaque) {
        m_state->batchAllOpaque =
            m_state->batchAllWhite ||
            std::all_of(first, last, [](const TexturedVertex& v) { return v.color.a == 255; });
    }
    m_state->batchVertices.insert(m_state->batchVertices.end(), first, last);
    for (uint32_t i = 0; i < c.indexCount; ++i) {
        m_state->batchIndices.push_back(static_cast<uint16_t>(base + m_state->indices[c.firstIndex + i]));
    }
}

void Renderer::flush() {
    // The normal case when state changes with nothing pending, which makes repeated flushes cheap.
    if (m_state->batchIndices.empty()) {
        m_state->batchVertices.clear();
        m_state->batchAllWhite = true;
        m_state->batchAllOpaque = true;
        return;
    }
    // An attribute pointer remembers the array buffer bound when it is set, so the bindings come
    // first. Position, texture coordinate and colour lie at bytes 0, 8 and 16 of a 20-byte vertex.
    if (!m_state->buffersBound) {
        glBindBuffer(GL_ARRAY_BUFFER, m_state->vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_state->indexBuffer);
        const auto stride = static_cast<GLsizei>(sizeof(TexturedVertex));
        glEnableVertexAttribArray(ShaderProgram::kAttribPosition);
        glEnableVertexAttribArray(ShaderProgram::kAttribTexCoord);
        glEnableVertexAttribArray(ShaderProgram::kAttribColor);
        glVertexAttribPointer(ShaderProgram::kAttribPosition, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(TexturedVertex, x)));
        glVertexAttribPointer(ShaderProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(TexturedVertex, u)));
        // GL_TRUE scales the colour bytes to 0..1, so 255 arrives in the shader as 1.0.
        glVertexAttribPointer(ShaderProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(TexturedVertex, color)));
        glActiveTexture(GL_TEXTURE0);
        m_state->buffersBound = true;
    }
    const int pipelineIndex = m_state->batchAllWhite ? 1 : 0;
    State::Pipeline& pipeline = m_state->pipelines[pipelineIndex];
    if (m_state->boundPipeline != pipelineIndex) {
        glUseProgram(pipeline.program.getName());
        m_state->boundPipeline = pipelineIndex;
    }
    // The upload goes to the program in use, so it follows glUseProgram. The other pipeline keeps
    // its own mark until it is next used.
    if (pipeline.projectionDirty) {
        glUniformMatrix4fv(pipeline.projectionLocation, 1, GL_FALSE, m_state->projection.m);
        pipeline.projectionDirty = false;
    }
    if (m_state->boundTexture != m_state->batchTexture->getName()) {
        m_state->boundTexture = m_state->batchTexture->getName();
        glBindTexture(GL_TEXTURE_2D, m_state->boundTexture);
    }
    // An opaque texture at full alpha blended "over" gives its own colours exactly: blending it would
    // only cost a read of every covered pixel (full-screen backgrounds in software GL, fill rate on a
    // phone's GPU).
    const BlendFunc& asked = m_state->batchBlend;
    const bool over = asked == BlendFunc::ALPHA_PREMULTIPLIED || asked == BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // With source alpha 1 the target's factor is 1 - 1 = 0, and the source counts in full in both
    // "over" modes. It takes both the vertices and the texture to be sure of that alpha.
    const bool opaque = over && m_state->batchAllOpaque && m_state->batchTexture->isOpaque();
    const BlendFunc blend = opaque ? BlendFunc::DISABLE : asked;
    if (opaque) m_state->stats.opaqueDrawCalls++;
    // Compares the mode really applied, after the opaque shortcut, so alternating opaque and
    // blended batches do switch GL.
    if (!m_state->blendKnown || !(m_state->currentBlend == blend)) {
        if (blend == BlendFunc::DISABLE) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(blend.src, blend.dst);
        }
        m_state->currentBlend = blend;
        m_state->blendKnown = true;
    }
    // Both buffers are replaced whole for each batch, which lets the driver supply new storage
    // instead of waiting for a draw that still reads the old data.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(m_state->batchVertices.size() * sizeof(TexturedVertex)),
                 m_state->batchVertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(m_state->batchIndices.size() * sizeof(uint16_t)),
                 m_state->batchIndices.data(), GL_STREAM_DRAW);
    // The null pointer is an offset of 0 into the bound index buffer, not client memory.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_state->batchIndices.size()), GL_UNSIGNED_SHORT,
                   nullptr);
    m_state->stats.drawCalls++;
    m_state->stats.vertices += static_cast<unsigned>(m_state->batchVertices.size());
    m_state->batchVertices.clear();
    m_state->batchIndices.clear();
    // The pointer is not counted and the queue's references end with the frame, so it is not kept
    // past the draw.
    m_state->batchTexture = nullptr;
    m_state->batchAllWhite = true;
    m_state->batchAllOpaque = true;
}

}  // namespace eng
