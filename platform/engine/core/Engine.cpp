// The owner of the engine's singletons and their order of teardown.
#include "engine/core/Engine.h"

#include "engine/core/Ref.h"

namespace eng {

namespace {

constexpr size_t kPartCount = static_cast<size_t>(EnginePart::Count);

}  // namespace

Engine::Slot& Engine::slotOf(EnginePart which) {
    // Lives until the process ends: nothing is torn down behind the game's back at exit.
    static Slot* slots = new Slot[kPartCount];
    return slots[static_cast<size_t>(which)];
}

std::recursive_mutex& Engine::makingLock() {
    static auto* lock = new std::recursive_mutex();
    return *lock;
}

void Engine::destroy(EnginePart which) {
    Slot& slot = slotOf(which);
    void* object = slot.object.load(std::memory_order_acquire);
    if (object == nullptr) return;
    slot.destroy(object);  // the slot still answers while the object goes
    void* expected = object;
    slot.object.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

void Engine::shutdown() {
    for (size_t i = 0; i < kPartCount; ++i) {
        const auto which = static_cast<EnginePart>(i);
        if (!isMade(which)) continue;
        // Drained first, so that nothing released later reaches a part already gone. Draining can
        // release objects that autorelease others in turn.
        if (isMade(EnginePart::Pool)) {
            AutoreleasePool& pool = AutoreleasePool::getInstance();
            for (int round = 0; round < 8 && pool.size() > 0; ++round) pool.clear();
        }
        destroy(which);
    }
}

}  // namespace eng
