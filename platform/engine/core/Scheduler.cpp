// The scheduler. Entries live in one vector that does not grow during an update (new ones wait in
// m_pending), and unscheduled entries are only marked dead until the update is over, so a callback
// may schedule, unschedule or destroy anything, itself included.
#include "engine/core/Scheduler.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Float time steps: a timer is due when its elapsed time is within this of its due time.
constexpr double kTimeEpsilon = 1e-6;

// NaN, infinite, zero and negative times all become 0, which means "every frame" for an interval
// and "no initial wait" for a delay.
double sanitizeSeconds(float seconds) {
    return std::isfinite(seconds) && seconds > 0.f ? seconds : 0.0;
}

}  // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (!ENG_CHECK(target != nullptr && static_cast<bool>(callback))) return;
    // Replacing kills the old entry rather than editing it: it may be the callback that is running.
    if (Entry* old = find(key, target)) kill(*old);
    Entry entry;
    entry.callback = std::move(callback);
    entry.target = target;
    entry.key = key;
    entry.interval = sanitizeSeconds(interval);
    entry.delay = sanitizeSeconds(delay);
    // With a delay of 0 the first call is due after one interval. With a positive delay the first
    // call comes when the delay ends, and the interval counts only from then on.
    entry.inDelay = entry.delay > 0.0;
    entry.repeat = repeat;
    entry.paused = paused;
    add(std::move(entry));
}

void Scheduler::schedule(Callback callback, const void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(std::move(callback), target, interval, kRepeatForever, 0.f, paused, key);
}

void Scheduler::scheduleOnce(Callback callback, const void* target, float delay, bool paused,
                             const std::string& key) {
    schedule(std::move(callback), target, 0.f, 0, delay, paused, key);
}

void Scheduler::scheduleUpdate(Callback callback, const void* target, bool paused) {
    if (!ENG_CHECK(target != nullptr && static_cast<bool>(callback))) return;
    // The update shares the key space of the timers, so a timer scheduled for this target under
    // kUpdateKey replaces it, and the reverse.
    if (Entry* old = find(kUpdateKey, target)) kill(*old);
    Entry entry;
    entry.callback = std::move(callback);
    entry.target = target;
    entry.key = kUpdateKey;
    entry.repeat = kRepeatForever;
    entry.isUpdate = true;
    entry.paused = paused;
    add(std::move(entry));
}

void Scheduler::unscheduleUpdate(const void* target) {
    unschedule(kUpdateKey, target);
}

void Scheduler::add(Entry entry) {
    // The count must be raised before the push, because the entry is moved from there.
    ++m_liveCount[entry.target];
    (m_updating ? m_pending : m_entries).push_back(std::move(entry));
}

// Only marks the entry, so the callback and its captures stay alive until compact(). The early
// return keeps a second kill from lowering the live count twice.
void Scheduler::kill(Entry& entry) {
    if (entry.dead) return;
    entry.dead = true;
    m_hasDead = true;
    auto it = m_liveCount.find(entry.target);
    // Erasing at zero means a target is in the map only while it has live entries, which lets the
    // other methods skip scanning the lists.
    if (it != m_liveCount.end() && --it->second <= 0) m_liveCount.erase(it);
}

// The pointer is good only until either list grows or is compacted, so callers use it at once.
Scheduler::Entry* Scheduler::find(const std::string& key, const void* target) {
    if (!m_liveCount.contains(target)) return nullptr;
    for (auto* list : {&m_entries, &m_pending}) {
        for (Entry& e : *list) {
            if (!e.dead && e.target == target && e.key == key) return &e;
        }
    }
    return nullptr;
}

const Scheduler::Entry* Scheduler::find(const std::string& key, const void* target) const {
    return const_cast<Scheduler*>(this)->find(key, target);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    if (Entry* e = find(key, target)) kill(*e);
    // During an update the lists must keep their layout, since update() holds an index and a
    // reference into m_entries; its own closing compact() removes the dead.
    if (!m_updating) compact();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    if (!m_liveCount.contains(target)) return;
    for (auto* list : {&m_entries, &m_pending}) {
        for (Entry& e : *list) {
            if (e.target == target) kill(e);
        }
    }
    if (!m_updating) compact();
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&m_entries, &m_pending}) {
        for (Entry& e : *list) kill(e);
    }
    if (!m_updating) compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return find(key, target) != nullptr;
}

void Scheduler::pauseTarget(const void* target) {
    if (!m_liveCount.contains(target)) return;
    for (auto* list : {&m_entries, &m_pending}) {
        for (Entry& e : *list) {
            if (e.target == target) e.paused = true;
        }
    }
}

void Scheduler::resumeTarget(const void* target) {
    if (!m_liveCount.contains(target)) return;
    for (auto* list : {&m_entries, &m_pending}) {
        for (Entry& e : *list) {
            if (e.target == target) e.paused = false;
        }
    }
}

// True only when the target has at least one live entry and all of them are paused; a target with
// none answers false.
bool Scheduler::isTargetPaused(const void* target) const {
    bool any = false;
    for (const auto* list : {&m_entries, &m_pending}) {
        for (const Entry& e : *list) {
            if (e.dead || e.target != target) continue;
            if (!e.paused) return false;
            any = true;
        }
    }
    return any;
}

size_t Scheduler::size() const {
    size_t n = 0;
    for (const auto& [target, count] : m_liveCount) n += static_cast<size_t>(count);
    return n;
}

void Scheduler::compact() {
    if (m_hasDead) {
        // Move the dead out first: destroying a callback may release objects that unschedule more.
        std::vector<Entry> dead;
        auto keep = [](const Entry& e) { return !e.dead; };
        for (auto* list : {&m_entries, &m_pending}) {
            // The stable partition keeps the survivors in scheduling order, the order in which
            // update() runs them.
            auto split = std::stable_partition(list->begin(), list->end(), keep);
            std::move(split, list->end(), std::back_inserter(dead));
            list->erase(split, list->end());
        }
        // Cleared before the callbacks are destroyed, so that a kill made by their destructors
        // sets it again and is not lost.
        m_hasDead = false;
        dead.clear();
    }
    if (!m_updating && !m_pending.empty()) {
        std::move(m_pending.begin(), m_pending.end(), std::back_inserter(m_entries));
        m_pending.clear();
    }
}

void Scheduler::update(double dt) {
    if (m_updating) return;  // not re-entrant
    m_updating = true;
    // Additions go to m_pending while m_updating is set, so this count and the references below
    // hold even when a callback schedules more.
    const size_t count = m_entries.size();
    const float dtf = static_cast<float>(dt);

    for (size_t i = 0; i < count; ++i) {
        Entry& e = m_entries[i];
        if (e.isUpdate && !e.dead && !e.paused) e.callback(dtf);
    }

    // A second pass, so a timer killed or paused by a per-frame update is already skipped in this
    // same frame.
    for (size_t i = 0; i < count; ++i) {
        Entry& e = m_entries[i];
        if (e.isUpdate || e.dead || e.paused) continue;
        e.elapsed += dt;
        const double due = e.inDelay ? e.delay : e.interval;
        // With interval 0.5, elapsed 0.4 and dt 0.2 the timer reaches 0.6 and fires, keeping 0.1.
        // A timer fires at most once per update, however long dt is; the surplus stays in elapsed
        // for later updates.
        if (e.elapsed + kTimeEpsilon < due) continue;
        const float sinceLast = static_cast<float>(e.elapsed);
        // Carry the overshoot into the next period so intervals do not drift.
        e.elapsed = due > 0.0 ? std::max(0.0, e.elapsed - due) : 0.0;
        e.inDelay = false;
        // With repeat 2 the calls see 2, 1 and 0, so there are three. The last kills the entry
        // before calling, so isScheduled() is already false inside that callback unless another
        // live entry has its key.
        if (e.repeat == 0)
            kill(e);  // the callback stays valid until compaction
        else if (e.repeat != kRepeatForever)
            --e.repeat;
        e.callback(sinceLast);
    }

    // Must be cleared before compact(), which moves pending entries over only when no update is
    // running.
    m_updating = false;
    compact();
}

}  // namespace eng
