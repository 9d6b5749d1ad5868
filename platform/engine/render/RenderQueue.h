// What nodes draw into while a scene is visited: the queueing half of the renderer. The core passes it
// down the node tree without knowing more of it (Node.h only declares it); the render library's
// Renderer implements it for the game, and tests may record into one of their own. Header only, so a
// recorder needs no GL. Main thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/render/RenderTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace eng {

class Texture2D;

// A command that calls a function when the renderer reaches it. Nodes keep one as a member, set it up
// in draw() and queue it with RenderQueue::addCommand, which copies it.
class CustomCommand {
public:
    void init(float globalZOrder) { m_globalZOrder = globalZOrder; }
    float getGlobalZOrder() const { return m_globalZOrder; }

    // Called during Renderer::render with the GL context current.
    std::function<void()> func;

private:
    float m_globalZOrder = 0.f;
};

class RenderQueue {
public:
    virtual ~RenderQueue() = default;

    // Queues a copy of `command`; one without a function is refused with an assertion line.
    virtual void addCommand(const CustomCommand& command) = 0;
    virtual void addCustomCommand(float globalZOrder, std::function<void()> func) = 0;
    // Queues quads: four vertices each, corners in order around the quad (e.g. bottom left, bottom
    // right, top right, top left). `texture` null draws the vertex colours alone. A vertex count that
    // is not a multiple of four is refused with an assertion line.
    virtual void addTexturedQuads(Texture2D* texture, std::span<const TexturedVertex> vertices,
                                  float globalZOrder, BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED) = 0;
    // Queues indexed triangles (three indices each, into `vertices`); out-of-range indices refuse the
    // whole command with an assertion line.
    virtual void addTexturedTriangles(Texture2D* texture, std::span<const TexturedVertex> vertices,
                                      std::span<const uint16_t> indices, float globalZOrder,
                                      BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED) = 0;
    // Opens a group (render targets): it takes the place of one command at `globalZOrder` in the current
    // queue; commands queued until popGroup go into it and are ordered among themselves. When executed,
    // `onBegin` runs first and the `onEnd` given to popGroup last; an `onBegin` answering false skips
    // the group's commands and its `onEnd`.
    virtual void pushGroup(float globalZOrder, std::function<bool()> onBegin) = 0;
    // Closes the innermost group; without an open group this is refused with an assertion line.
    virtual void popGroup(std::function<void()> onEnd) = 0;
    virtual size_t getOpenGroupCount() const = 0;
    // Clips what is drawn after this point of the queue to an axis-aligned rectangle in world (design)
    // units, until the matching popClip (scroll views). Clips nest: the inner one is intersected with
    // the outer. Both are commands at `globalZOrder`, so give them their content's global z.
    virtual void pushClip(float globalZOrder, const Rect& worldRect) = 0;
    virtual void popClip(float globalZOrder) = 0;
};

}  // namespace eng
