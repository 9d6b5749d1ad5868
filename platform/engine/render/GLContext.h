// Tracks which GL context the render library's objects belong to, so that objects made in a context
// that is gone are dropped instead of being used or deleted in a new one. Main thread.
#pragma once

#include <cstdint>

namespace eng::glcontext {

// Announces that a new GL context is current (the views call it after creating theirs): renderer
// resources and cached textures of the previous context are forgotten.
void notifyCreated();
// Announces that the current context is about to be destroyed.
void notifyDestroyed();
// Number of the current context (0 before any was announced).
uint64_t generation();
// True while an announced context exists.
bool isAlive();

}  // namespace eng::glcontext
