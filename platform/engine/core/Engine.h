// The engine's state in one place. Every engine singleton (the director, the autorelease pool, the
// file search, the settings, the caches and the renderer) is made on first use by its getInstance() and
// owned here, so all of them share one lifetime: shutdown() destroys them in one fixed order, and the
// next getInstance() starts from a fresh engine. Nothing is destroyed at process exit (the GL context
// and the window may be gone by then). A part may be asked for from any thread (made once, under a
// lock); teardown is for the main thread while no other thread uses the engine.
//
// The game reaches the engine through the getInstance() calls only; tests that need a fresh engine
// call Engine::shutdown().
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

namespace eng {

// The engine's parts in the order of teardown: the scene graph before the caches that its nodes draw
// with, the caches before the renderer and the fonts, the settings and the search paths after
// everything that reads files, and the pool last (drained before each part goes).
enum class EnginePart {
    Director,
    FrameRenderer,
    SpriteFrames,
    Textures,
    Fonts,
    Renderer,
    Settings,
    Files,
    Pool,
    Count
};

namespace detail {
// The default teardown of a part. Outside the class: clang refuses a private member template as a
// default argument of a public member function.
template <class T>
void deleteAs(void* object) {
    delete static_cast<T*>(object);
}
}  // namespace detail

class Engine {
public:
    using Destroy = void (*)(void* object);

    // The part's object, made by `make()` (a `T*` from new) on first use and owned here. `destroy` ends
    // it at teardown; the default deletes it (a part whose destructor is private, or that must save
    // something first, passes its own).
    template <class T, class Make>
    static T* part(EnginePart which, Make&& make, Destroy destroy = &detail::deleteAs<T>) {
        Slot& slot = slotOf(which);
        if (void* object = slot.object.load(std::memory_order_acquire)) return static_cast<T*>(object);
        // Recursive: making one part may ask for another (the settings read the search paths).
        std::lock_guard lock(makingLock());
        if (slot.object.load(std::memory_order_relaxed) == nullptr) {
            slot.destroy = destroy;
            slot.object.store(make(), std::memory_order_release);
        }
        return static_cast<T*>(slot.object.load(std::memory_order_relaxed));
    }
    // Whether the part has been made (and not torn down since).
    static bool isMade(EnginePart which) {
        return slotOf(which).object.load(std::memory_order_acquire) != nullptr;
    }

    // Tears one part down; the next getInstance() makes it afresh. The part stays reachable through its
    // getInstance() while it is being destroyed.
    static void destroy(EnginePart which);
    // Tears down every part that exists, in the order of EnginePart, draining the autorelease pool
    // before each one.
    static void shutdown();

private:
    struct Slot {
        std::atomic<void*> object{nullptr};
        Destroy destroy = nullptr;
    };
    static Slot& slotOf(EnginePart which);
    static std::recursive_mutex& makingLock();
};

}  // namespace eng
