// GL context bookkeeping: a generation number and the purge of cached textures on change.
#include "engine/render/GLContext.h"

#include "engine/render/TextureCache.h"

namespace eng::glcontext {

namespace {
uint64_t g_generation = 0;
bool g_alive = false;
}  // namespace

void notifyCreated() {
    // Cached textures of an earlier context cannot be used in this one.
    g_alive = false;
    TextureCache::getInstance()->removeAllTextures();
    ++g_generation;
    g_alive = true;
}

void notifyDestroyed() {
    TextureCache::getInstance()->removeAllTextures();
    g_alive = false;
}

uint64_t generation() {
    return g_generation;
}

bool isAlive() {
    return g_alive;
}

}  // namespace eng::glcontext
