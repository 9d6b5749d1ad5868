// Render queue execution over one GLSL program, one streaming vertex buffer and a white texture for
// untextured colours.
#include "engine/render/Renderer.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/render/GLContext.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace eng {

namespace {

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

}  // namespace

Renderer* Renderer::getInstance() {
    static Renderer* instance = new Renderer();
    return instance;
}

Renderer::Renderer() {
    m_queues.emplace_back();
}

Renderer::~Renderer() {
    if (glcontext::isAlive() && m_contextGeneration == glcontext::generation()) {
        if (m_vertexBuffer) glDeleteBuffers(1, &m_vertexBuffer);
        if (m_indexBuffer) glDeleteBuffers(1, &m_indexBuffer);
    } else {
        for (Pipeline& p : m_pipelines) p.program.abandon();
    }
}

// ---- Queueing ---------------------------------------------------------------------------------

void Renderer::queueCommand(Command command) {
    command.order = m_nextOrder++;
    currentQueue().push_back(command);
}

void Renderer::retain(Texture2D* texture) {
    if (texture && (m_retained.empty() || m_retained.back().get() != texture))
        m_retained.emplace_back(texture);
}

void Renderer::addCommand(const CustomCommand& command) {
    addCustomCommand(command.getGlobalZOrder(), command.func);
}

void Renderer::addCustomCommand(float globalZOrder, std::function<void()> func) {
    if (!func) {
        ENG_ASSERT_LOG();
        return;
    }
    m_functions.push_back(std::move(func));
    queueCommand({Kind::Custom,
                  globalZOrder,
                  0,
                  nullptr,
                  {},
                  0,
                  0,
                  0,
                  0,
                  static_cast<uint32_t>(m_functions.size() - 1)});
}

void Renderer::addTexturedQuads(Texture2D* texture, std::span<const TexturedVertex> vertices,
                                float globalZOrder, BlendFunc blend) {
    if (vertices.size() % 4 != 0 || vertices.size() > kMaxBatchVertices) {
        ENG_ASSERT_LOG();
        return;
    }
    if (vertices.empty()) return;
    const auto firstVertex = static_cast<uint32_t>(m_vertices.size());
    const auto firstIndex = static_cast<uint32_t>(m_indices.size());
    m_vertices.insert(m_vertices.end(), vertices.begin(), vertices.end());
    for (uint16_t q = 0; q < vertices.size() / 4; ++q) {
        const auto base = static_cast<uint16_t>(q * 4);
        for (uint16_t i : {0, 1, 2, 2, 3, 0}) m_indices.push_back(static_cast<uint16_t>(base + i));
    }
    retain(texture);
    queueCommand({Kind::Triangles, globalZOrder, 0, texture, blend, firstVertex,
                  static_cast<uint32_t>(vertices.size()), firstIndex,
                  static_cast<uint32_t>(m_indices.size() - firstIndex), 0});
}

void Renderer::addTexturedTriangles(Texture2D* texture, std::span<const TexturedVertex> vertices,
                                    std::span<const uint16_t> indices, float globalZOrder, BlendFunc blend) {
    if (indices.size() % 3 != 0 || vertices.size() > kMaxBatchVertices ||
        std::any_of(indices.begin(), indices.end(), [&](uint16_t i) { return i >= vertices.size(); })) {
        ENG_ASSERT_LOG();
        return;
    }
    if (indices.empty()) return;
    const auto firstVertex = static_cast<uint32_t>(m_vertices.size());
    const auto firstIndex = static_cast<uint32_t>(m_indices.size());
    m_vertices.insert(m_vertices.end(), vertices.begin(), vertices.end());
    m_indices.insert(m_indices.end(), indices.begin(), indices.end());
    retain(texture);
    queueCommand({Kind::Triangles, globalZOrder, 0, texture, blend, firstVertex,
                  static_cast<uint32_t>(vertices.size()), firstIndex, static_cast<uint32_t>(indices.size()),
                  0});
}

void Renderer::pushGroup(float globalZOrder, std::function<bool()> onBegin) {
    const auto queue = static_cast<uint32_t>(m_queues.size());
    m_queues.emplace_back();
    m_groups.push_back({queue, std::move(onBegin), {}});
    queueCommand(
        {Kind::Group, globalZOrder, 0, nullptr, {}, 0, 0, 0, 0, static_cast<uint32_t>(m_groups.size() - 1)});
    m_groupStack.push_back(queue);
}

void Renderer::popGroup(std::function<void()> onEnd) {
    if (m_groupStack.empty()) {
        ENG_ASSERT_LOG();
        return;
    }
    const uint32_t queue = m_groupStack.back();
    m_groupStack.pop_back();
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it) {
        if (it->queue == queue) {
            it->onEnd = std::move(onEnd);
            break;
        }
    }
}

void Renderer::pushClip(float globalZOrder, const Rect& worldRect) {
    addCustomCommand(globalZOrder, [this, worldRect] {
        flush();
        Viewport box = worldToPixels(worldRect);
        if (!m_clipStack.empty() && m_clipStack.back().framebuffer == m_framebuffer) {
            const Viewport& outer = m_clipStack.back().box;
            const int x0 = std::max(box.x, outer.x), y0 = std::max(box.y, outer.y);
            const int x1 = std::min(box.x + box.width, outer.x + outer.width);
            const int y1 = std::min(box.y + box.height, outer.y + outer.height);
            box = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        }
        m_clipStack.push_back({box, m_framebuffer});
        applyClip();
    });
}

void Renderer::popClip(float globalZOrder) {
    addCustomCommand(globalZOrder, [this] {
        if (m_clipStack.empty()) {
            ENG_ASSERT_LOG();
            return;
        }
        flush();
        m_clipStack.pop_back();
        applyClip();
    });
}

Viewport Renderer::worldToPixels(const Rect& worldRect) const {
    // Through the projection to clip space, then the view port (2D projections only).
    const float* m = m_projection.m;
    auto toPixels = [&](float x, float y) {
        const float ndcX = m[0] * x + m[4] * y + m[12];
        const float ndcY = m[1] * x + m[5] * y + m[13];
        return Vec2(m_viewport.x + (ndcX + 1.f) * 0.5f * m_viewport.width,
                    m_viewport.y + (ndcY + 1.f) * 0.5f * m_viewport.height);
    };
    const Vec2 a = toPixels(worldRect.getMinX(), worldRect.getMinY());
    const Vec2 b = toPixels(worldRect.getMaxX(), worldRect.getMaxY());
    const int x0 = static_cast<int>(std::lround(std::min(a.x, b.x)));
    const int y0 = static_cast<int>(std::lround(std::min(a.y, b.y)));
    const int x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
    const int y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
    return {x0, y0, x1 - x0, y1 - y0};
}

void Renderer::applyClip() {
    if (m_clipStack.empty() || m_clipStack.back().framebuffer != m_framebuffer) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Viewport& box = m_clipStack.back().box;
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.x, box.y, box.width, box.height);
}

size_t Renderer::getQueuedCommandCount() const {
    size_t n = 0;
    for (const auto& q : m_queues) n += q.size();
    return n;
}

void Renderer::discardQueue() {
    m_queues.resize(1);
    m_queues[0].clear();
    m_groupStack.clear();
    m_groups.clear();
    m_functions.clear();
    m_vertices.clear();
    m_indices.clear();
    m_retained.clear();
    m_nextOrder = 0;
}

// ---- Screen -----------------------------------------------------------------------------------

void Renderer::setScreen(const Size& designSize, const Viewport& viewport) {
    m_hasScreenOverride = true;
    m_screenDesign = designSize;
    m_screenViewport = viewport;
}

Viewport Renderer::screenViewport() const {
    if (m_hasScreenOverride) return m_screenViewport;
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
    GLint vp[4] = {0, 0, 1, 1};
    if (glcontext::isAlive()) glGetIntegerv(GL_VIEWPORT, vp);
    return {vp[0], vp[1], vp[2], vp[3]};
}

Size Renderer::screenDesignSize() const {
    if (m_hasScreenOverride) return m_screenDesign;
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        const Size& s = view->getDesignResolutionSize();
        if (s.width > 0 && s.height > 0) return s;
    }
    const Viewport vp = screenViewport();
    return {static_cast<float>(vp.width), static_cast<float>(vp.height)};
}

Mat4 Renderer::screenProjection() const {
    const Size s = screenDesignSize();
    return Mat4::ortho(0.f, s.width, 0.f, s.height);
}

// ---- Execution state --------------------------------------------------------------------------

void Renderer::setProjection(const Mat4& projection) {
    if (projection == m_projection) return;
    flush();
    m_projection = projection;
    for (Pipeline& p : m_pipelines) p.projectionDirty = true;
}

void Renderer::setViewport(const Viewport& viewport) {
    flush();
    m_viewport = viewport;
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

void Renderer::bindFramebuffer(uint32_t framebuffer) {
    flush();
    m_framebuffer = framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    applyClip();
}

void Renderer::invalidateStateCache() {
    m_boundTexture = 0xffffffffu;
    m_blendKnown = false;
    m_boundPipeline = -1;
    m_buffersBound = false;
    for (Pipeline& p : m_pipelines) p.projectionDirty = true;
}

bool Renderer::ensureResources() {
    if (!glcontext::isAlive()) return false;
    if (m_contextGeneration == glcontext::generation() && m_pipelines[0].program.getName() != 0 &&
        m_pipelines[1].program.getName() != 0) {
        return true;
    }
    // A new context: whatever was made in the old one is gone with it.
    for (Pipeline& p : m_pipelines) p.program.abandon();
    m_vertexBuffer = m_indexBuffer = 0;
    m_whiteTexture.reset();
    m_contextGeneration = glcontext::generation();
    if (!m_pipelines[0].program.build(kVertexShader, kFragmentShader, "textured-colour") ||
        !m_pipelines[1].program.build(kPlainVertexShader, kPlainFragmentShader, "textured")) {
        return false;
    }
    for (Pipeline& p : m_pipelines) {
        p.projectionLocation = p.program.uniformLocation("u_projection");
        glUseProgram(p.program.getName());
        glUniform1i(p.program.uniformLocation("u_texture"), 0);
    }
    glGenBuffers(1, &m_vertexBuffer);
    glGenBuffers(1, &m_indexBuffer);
    Image white;
    white.width = white.height = 1;
    white.pixels = {255, 255, 255, 255};
    m_whiteTexture = Texture2D::createWithImage(white, "white");
    invalidateStateCache();
    return m_whiteTexture != nullptr;
}

void Renderer::applyBaseState() {
    invalidateStateCache();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    m_clipStack.clear();
    m_framebuffer = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_viewport = screenViewport();
    glViewport(m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height);
    m_projection = screenProjection();
}

// ---- Execution --------------------------------------------------------------------------------

void Renderer::render() {
    if (m_rendering) {
        engineLog("Renderer: render() called while rendering; ignored");
        return;
    }
    if (!m_groupStack.empty()) {
        ENG_ASSERT_LOG();
        m_groupStack.clear();
    }
    m_stats = {};
    if (ensureResources()) {
        m_rendering = true;
        applyBaseState();
        executeQueue(0, 0);
        flush();
        if (!m_clipStack.empty()) {
            engineLog("Renderer: %zu clips left open at the end of the queue", m_clipStack.size());
            m_clipStack.clear();
            glDisable(GL_SCISSOR_TEST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_rendering = false;
    } else if (getQueuedCommandCount() > 0) {
        engineLog("Renderer: no GL context; %zu commands dropped", getQueuedCommandCount());
    }
    m_lastStats = m_stats;
    discardQueue();
}

void Renderer::executeQueue(uint32_t queue, int depth) {
    std::vector<Command>& commands = m_queues[queue];
    m_stats.commands += static_cast<unsigned>(commands.size());
    const bool sameZ = std::all_of(commands.begin(), commands.end(),
                                   [&](const Command& c) { return c.globalZ == commands.front().globalZ; });
    if (!sameZ) {
        std::stable_sort(commands.begin(), commands.end(),
                         [](const Command& a, const Command& b) { return a.globalZ < b.globalZ; });
    }
    // Commands are re-read by index: a function that queues more commands may grow the queues (what
    // it queues is dropped with the rest of the queue at the end of render()).
    const size_t count = commands.size();
    for (size_t i = 0; i < count; ++i) {
        const Command c = m_queues[queue][i];
        switch (c.kind) {
            case Kind::Triangles:
                appendToBatch(c);
                break;
            case Kind::Custom: {
                flush();
                std::function<void()> fn = m_functions[c.payload];
                fn();
                invalidateStateCache();
                break;
            }
            case Kind::Group: {
                flush();
                if (depth >= kMaxGroupDepth) {
                    ENG_ASSERT_LOG();
                    break;
                }
                const Group group = m_groups[c.payload];
                if (group.onBegin && !group.onBegin()) break;
                executeQueue(group.queue, depth + 1);
                flush();
                if (group.onEnd) group.onEnd();
                break;
            }
        }
    }
}

void Renderer::appendToBatch(const Command& c) {
    Texture2D* texture = c.texture ? c.texture : m_whiteTexture.get();
    if (!texture->prepare()) return;  // logged once by the texture
    if (!m_batchVertices.empty() && (texture != m_batchTexture || !(c.blend == m_batchBlend) ||
                                     m_batchVertices.size() + c.vertexCount > kMaxBatchVertices)) {
        flush();
    }
    m_batchTexture = texture;
    m_batchBlend = c.blend;
    const auto base = static_cast<uint16_t>(m_batchVertices.size());
    const auto first = m_vertices.begin() + c.firstVertex;
    const auto last = first + c.vertexCount;
    if (m_batchAllWhite) {
        m_batchAllWhite =
            std::all_of(first, last, [](const TexturedVertex& v) { return v.color == kOpaqueWhite; });
    }
    m_batchVertices.insert(m_batchVertices.end(), first, last);
    for (uint32_t i = 0; i < c.indexCount; ++i) {
        m_batchIndices.push_back(static_cast<uint16_t>(base + m_indices[c.firstIndex + i]));
    }
}

void Renderer::flush() {
    if (m_batchIndices.empty()) {
        m_batchVertices.clear();
        m_batchAllWhite = true;
        return;
    }
    if (!m_buffersBound) {
        glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
        const auto stride = static_cast<GLsizei>(sizeof(TexturedVertex));
        glEnableVertexAttribArray(ShaderProgram::kAttribPosition);
        glEnableVertexAttribArray(ShaderProgram::kAttribTexCoord);
        glEnableVertexAttribArray(ShaderProgram::kAttribColor);
        glVertexAttribPointer(ShaderProgram::kAttribPosition, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(TexturedVertex, x)));
        glVertexAttribPointer(ShaderProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(TexturedVertex, u)));
        glVertexAttribPointer(ShaderProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(TexturedVertex, color)));
        glActiveTexture(GL_TEXTURE0);
        m_buffersBound = true;
    }
    const int pipelineIndex = m_batchAllWhite ? 1 : 0;
    Pipeline& pipeline = m_pipelines[pipelineIndex];
    if (m_boundPipeline != pipelineIndex) {
        glUseProgram(pipeline.program.getName());
        m_boundPipeline = pipelineIndex;
    }
    if (pipeline.projectionDirty) {
        glUniformMatrix4fv(pipeline.projectionLocation, 1, GL_FALSE, m_projection.m);
        pipeline.projectionDirty = false;
    }
    if (m_boundTexture != m_batchTexture->getName()) {
        m_boundTexture = m_batchTexture->getName();
        glBindTexture(GL_TEXTURE_2D, m_boundTexture);
    }
    if (!m_blendKnown || !(m_currentBlend == m_batchBlend)) {
        if (m_batchBlend == BlendFunc::DISABLE) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(m_batchBlend.src, m_batchBlend.dst);
        }
        m_currentBlend = m_batchBlend;
        m_blendKnown = true;
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_batchVertices.size() * sizeof(TexturedVertex)),
                 m_batchVertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_batchIndices.size() * sizeof(uint16_t)),
                 m_batchIndices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_batchIndices.size()), GL_UNSIGNED_SHORT, nullptr);
    m_stats.drawCalls++;
    m_stats.vertices += static_cast<unsigned>(m_batchVertices.size());
    m_batchVertices.clear();
    m_batchIndices.clear();
    m_batchTexture = nullptr;
    m_batchAllWhite = true;
}

}  // namespace eng
