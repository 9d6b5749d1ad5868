// The scheduler: per-frame and interval callbacks and one-shot delayed callbacks, grouped by target so a
// target can be paused, resumed and cleared. Safe to schedule and unschedule from inside a callback.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = 0xffffffffu;
    // Keys of the per-frame updates scheduled by Node::scheduleUpdate.
    static constexpr const char* kUpdateKey = "__update__";

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Calls `callback` for `target` every `interval` seconds (0: every frame) with the seconds elapsed
    // since its previous call, after an initial `delay`, 1 + `repeat` times (kRepeatForever: until
    // unscheduled). A (target, key) pair already scheduled gets the new callback and timing. A
    // callback scheduled during an update first runs in the next one. A null target or an empty
    // callback is refused with an assertion line.
    void schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(Callback callback, const void* target, float interval, bool paused, const std::string& key);
    // One call after `delay` seconds.
    void scheduleOnce(Callback callback, const void* target, float delay, bool paused,
                      const std::string& key);
    // Per-frame callback run before the timers, in order of scheduling (Node::scheduleUpdate).
    void scheduleUpdate(Callback callback, const void* target, bool paused);
    void unscheduleUpdate(const void* target);

    void unschedule(const std::string& key, const void* target);
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const void* target) const;

    // Paused callbacks keep their elapsed time and go on where they stood when resumed. The pause
    // applies to the callbacks the target has; later ones follow their own `paused` argument.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Runs the due callbacks: first the per-frame updates, then the timers.
    void update(double dt);

    // Number of live callbacks (tests).
    size_t size() const;

private:
    struct Entry {
        Callback callback;
        const void* target = nullptr;
        std::string key;
        double interval = 0.0;
        double delay = 0.0;
        double elapsed = 0.0;  // since the previous call (or since scheduling, during the delay)
        unsigned repeat = 0;   // calls left after the next one (kRepeatForever: endless)
        bool inDelay = false;
        bool isUpdate = false;
        bool paused = false;
        bool dead = false;
    };
    Entry* find(const std::string& key, const void* target);
    const Entry* find(const std::string& key, const void* target) const;
    void add(Entry entry);
    void kill(Entry& entry);
    void compact();

    std::vector<Entry> m_entries;
    std::vector<Entry> m_pending;  // scheduled during an update
    std::unordered_map<const void*, int> m_liveCount;
    bool m_updating = false;
    bool m_hasDead = false;
};

}  // namespace eng
