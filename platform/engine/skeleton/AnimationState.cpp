// Track bookkeeping: advancing entries, queued successors, and the deferred listener notices.
#include "engine/skeleton/AnimationState.h"

#include "engine/base/Log.h"
#include "engine/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng::skel {

namespace {
// Tracks are few in practice; the cap keeps a wild index from allocating without bound.
constexpr int kMaxTracks = 64;
// A huge dt over a short looping animation reports at most this many whole passes per update.
constexpr long kMaxPassesPerUpdate = 100;

// The track time at which the entry next completes: the end of the pass under way when looping (a
// zero-duration loop completes on every update), its duration when not (or now, once past it).
double nextCompletionTime(const TrackEntry& entry) {
    // The result is in the entry's own track time, the scale in which m_startAfter of a queued
    // successor is kept.
    const double d = entry.getAnimation().getDuration();
    const double t = entry.getTrackTime();
    if (!entry.getLoop()) return std::max(d, t);
    // With a duration of 2, a track time of 5 gives 2 * (2 + 1) = 6. Exactly on a boundary, at 4,
    // it also gives 6, since the pass ending at 4 is already over.
    return d > 0.0 ? d * (std::floor(t / d) + 1.0) : t;
}
}  // namespace

// With a duration of 2, a looping entry at track time 5 poses at 1, and at 4 it is back at 0,
// while a non-looping one stays at 2 from then on. The zero check keeps fmod from yielding NaN.
float TrackEntry::getAnimationTime() const {
    const double d = m_animation->duration;
    if (m_loop) return d > 0.0 ? static_cast<float>(std::fmod(m_trackTime, d)) : 0.f;
    return static_cast<float>(std::min(m_trackTime, d));
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : m_data(std::move(data)) {}

AnimationState::~AnimationState() = default;

// Serves the overloads that take a name, and logs the reason for each refusal. The overloads
// taking an Animation repeat the range check without logging.
const Animation* AnimationState::find(const std::string& name, int trackIndex) const {
    if (trackIndex < 0 || trackIndex >= kMaxTracks) {
        engineLog("skeleton: track %d out of range (0..%d)", trackIndex, kMaxTracks - 1);
        return nullptr;
    }
    const Animation* animation = m_data->findAnimation(name);
    if (!animation) engineLog("skeleton: unknown animation '%s'", name.c_str());
    return animation;
}

std::shared_ptr<TrackEntry> AnimationState::newEntry(int trackIndex, const Animation& animation, bool loop) {
    auto entry = std::make_shared<TrackEntry>();
    entry->m_trackIndex = trackIndex;
    // Only the address is kept, so the animation has to outlive the entry.
    entry->m_animation = &animation;
    entry->m_loop = loop;
    return entry;
}

TrackEntry* AnimationState::setAnimation(int trackIndex, const std::string& name, bool loop) {
    const Animation* animation = find(name, trackIndex);
    return animation ? setAnimation(trackIndex, *animation, loop) : nullptr;
}

TrackEntry* AnimationState::setAnimation(int trackIndex, const Animation& animation, bool loop) {
    if (trackIndex < 0 || trackIndex >= kMaxTracks) return nullptr;
    const auto track = static_cast<size_t>(trackIndex);
    if (m_tracks.size() <= track) m_tracks.resize(track + 1);
    auto entry = newEntry(trackIndex, animation, loop);
    entry->m_started = true;
    // The new entry is in place before the old one's end notice goes out, so an end listener that
    // asks for the current entry already gets the new one.
    std::shared_ptr<TrackEntry> old = std::exchange(m_tracks[track], entry);
    if (old) {
        disposeQueue(old);
        endEntry(old);
    }
    dispatch();
    return entry.get();
}

TrackEntry* AnimationState::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    const Animation* animation = find(name, trackIndex);
    return animation ? addAnimation(trackIndex, *animation, loop, delay) : nullptr;
}

TrackEntry* AnimationState::addAnimation(int trackIndex, const Animation& animation, bool loop, float delay) {
    if (trackIndex < 0 || trackIndex >= kMaxTracks) return nullptr;
    // NaN or infinity would spoil the start time arithmetic below, so such a delay counts as none.
    if (!std::isfinite(delay)) delay = 0.f;
    const auto track = static_cast<size_t>(trackIndex);
    if (m_tracks.size() <= track) m_tracks.resize(track + 1);
    auto entry = newEntry(trackIndex, animation, loop);
    entry->m_delay = delay;
    if (!m_tracks[track]) {
        // With nothing to follow, the delay is counted down by updateTrack(). A negative one has
        // no earlier entry to cut into and means an immediate start.
        entry->m_started = delay <= 0.f;
        if (entry->m_started) entry->m_delay = 0.f;
        m_tracks[track] = entry;
        return entry.get();
    }
    TrackEntry* last = m_tracks[track].get();
    while (last->m_next) last = last->m_next.get();
    // Fixed once, at queueing time. If the last entry loops over 2 seconds and stands at 3, a
    // delay of -0.5 gives 4 - 0.5 = 3.5, while a delay of 1.5 gives 1.5, which has already passed,
    // so the switch comes on the next update.
    entry->m_startAfter = delay > 0.f ? static_cast<double>(delay)
                                      : std::max(0.0, nextCompletionTime(*last) + static_cast<double>(delay));
    last->m_next = entry;
    return entry.get();
}

TrackEntry* AnimationState::getCurrent(int trackIndex) const {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= m_tracks.size()) return nullptr;
    return m_tracks[static_cast<size_t>(trackIndex)].get();
}

void AnimationState::clearTracks() {
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        // Moving the pointer out leaves a null slot, so the track count stays the same and
        // updateTrack() skips the slot. Listeners run only after the loop, when all tracks are
        // empty.
        if (std::shared_ptr<TrackEntry> old = std::move(m_tracks[i])) {
            disposeQueue(old);
            endEntry(old);
        }
    }
    dispatch();
}

void AnimationState::clearTrack(int trackIndex) {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= m_tracks.size()) return;
    if (std::shared_ptr<TrackEntry> old = std::move(m_tracks[static_cast<size_t>(trackIndex)])) {
        disposeQueue(old);
        endEntry(old);
    }
    dispatch();
}

void AnimationState::endEntry(const std::shared_ptr<TrackEntry>& entry) {
    // Guarantees at most one end notice per entry. The notice shares ownership, which keeps the
    // entry alive until its listeners have run.
    if (entry->m_ended) return;
    entry->m_ended = true;
    m_notices.push_back({NoticeKind::End, entry});
}

void AnimationState::disposeQueue(const std::shared_ptr<TrackEntry>& entry) {
    // Entries that never started leave without notices; break the chain so they are freed.
    std::shared_ptr<TrackEntry> next = std::move(entry->m_next);
    while (next) {
        next->m_ended = true;
        // Each link is moved out before its owner is released, so a long queue is freed step by
        // step rather than by nested destructors.
        next = std::move(next->m_next);
    }
}

// Only records notices and raises the loop count; the caller stores the new track time, and
// dispatch() calls the listeners later.
void AnimationState::advance(const std::shared_ptr<TrackEntry>& entry, double from, double to) {
    const Animation& anim = *entry->m_animation;
    const double d = anim.duration;
    auto noteEvents = [&](double a, double b, bool includeEnd) {
        m_eventScratch.clear();
        anim.collectEvents(a, b, includeEnd, m_eventScratch);
        for (const SkeletonEvent* e : m_eventScratch) m_notices.push_back({NoticeKind::Event, entry, 0, e});
    };
    auto noteComplete = [&] {
        // Counted before the notice is made, so the first completion reports 1. The notice carries
        // its own copy of the number, which later passes in the same update don't alter.
        ++entry->m_loopCount;
        m_notices.push_back({NoticeKind::Complete, entry, entry->m_loopCount});
    };

    if (!entry->m_loop) {
        if (entry->m_loopCount > 0) return;  // done: holds its last pose
        // Also when no time passes: a zero-duration entry followed at once still completes as it leaves.
        if (to >= d) {
            noteEvents(from, d, true);
            noteComplete();
        } else {
            noteEvents(from, to, false);
        }
        return;
    }
    if (!(to > from)) return;
    if (d <= 0.0) {
        noteComplete();
        return;
    }
    // These are pass numbers. With a duration of 2, going from 1.5 to 6.5 gives passes 0 and 3:
    // events in 1.5 to 2, a completion, two whole passes with one completion each, then events
    // from 0 up to 0.5.
    const double c0 = std::floor(from / d), c1 = std::floor(to / d);
    // Rounding in the subtraction can land slightly outside the pass, hence the clamp.
    const double localFrom = std::clamp(from - c0 * d, 0.0, d);
    if (c0 == c1) {
        // The end is left out because the next update starts from this same time and would
        // otherwise report an event there twice.
        noteEvents(localFrom, std::clamp(to - c0 * d, 0.0, d), false);
        return;
    }
    noteEvents(localFrom, d, true);
    noteComplete();
    // The cap is applied while the value is still a double, as a huge quotient might not fit a
    // long. Passes beyond the cap are neither reported nor counted.
    const long whole = static_cast<long>(std::min(c1 - c0 - 1.0, static_cast<double>(kMaxPassesPerUpdate)));
    for (long i = 0; i < whole; ++i) {
        noteEvents(0.0, d, true);
        noteComplete();
    }
    noteEvents(0.0, std::clamp(to - c1 * d, 0.0, d), false);
}

void AnimationState::updateTrack(size_t track, double dt) {
    std::shared_ptr<TrackEntry> entry = m_tracks[track];
    if (!entry) return;
    double scaled = dt * std::max(0.f, entry->m_timeScale);
    if (!entry->m_started) {
        entry->m_delay -= static_cast<float>(scaled);
        if (entry->m_delay > 0.f) return;
        // The overshoot becomes playing time: a delay of 0.3 with a step of 0.5 starts the entry
        // 0.2 seconds in.
        scaled = -static_cast<double>(entry->m_delay);
        entry->m_delay = 0.f;
        entry->m_started = true;
    }
    double from = entry->m_trackTime;
    double to = from + scaled;
    for (;;) {
        std::shared_ptr<TrackEntry> next = entry->m_next;
        if (!next || to < next->m_startAfter) {
            if (to > from) advance(entry, from, to);  // a frozen entry that stays notes nothing
            entry->m_trackTime = to;
            return;
        }
        // A start time that has already passed means switching now, as track time must not run
        // backwards.
        const double switchAt = std::max(from, next->m_startAfter);
        advance(entry, from, switchAt);
        entry->m_trackTime = switchAt;
        entry->m_next.reset();
        endEntry(entry);
        m_tracks[track] = next;
        next->m_started = true;
        // Time left over goes to the successor, in its own time scale.
        const double prevScale = std::max(0.f, entry->m_timeScale);
        // With 1 second left, an old scale of 2 and a new scale of 0.5, the successor gets 1 / 2 *
        // 0.5 = 0.25 seconds. The zero check avoids dividing by a frozen entry's scale.
        const double leftover =
            prevScale > 0.0 ? (to - switchAt) / prevScale * std::max(0.f, next->m_timeScale) : 0.0;
        // Going round again lets one long update run through several queued entries.
        entry = next;
        from = 0.0;
        to = leftover;
    }
}

void AnimationState::update(float dt) {
    const double scaled = static_cast<double>(dt) * std::max(0.f, m_timeScale);
    // A negative step is turned away here as well.
    if (!(scaled >= 0.0)) return;  // NaN
    for (size_t i = 0; i < m_tracks.size(); ++i) updateTrack(i, scaled);
    dispatch();
}

void AnimationState::apply(Skeleton& skeleton) const {
    for (const auto& entry : m_tracks) {
        // An entry still waiting for its delay leaves the pose alone.
        if (entry && entry->m_started) entry->m_animation->apply(skeleton, entry->getAnimationTime());
    }
}

void AnimationState::dispatch() {
    if (m_dispatching) return;  // the outer dispatch drains what listeners add
    m_dispatching = true;
    for (size_t i = 0; i < m_notices.size(); ++i) {
        // Moved out and reached by index because a listener may add notices, which can reallocate
        // the vector under a reference or iterator.
        Notice n = std::move(m_notices[i]);
        TrackEntry& entry = *n.entry;
        const int track = entry.m_trackIndex;
        switch (n.kind) {
            case NoticeKind::Complete:
                // Calls a copy, so a listener that replaces itself doesn't destroy the function
                // that is running.
                if (auto fn = entry.m_onComplete) fn(track, n.loopCount);
                if (auto fn = m_onComplete) fn(entry, n.loopCount);
                break;
            case NoticeKind::End:
                if (auto fn = entry.m_onEnd) fn(track);
                if (auto fn = m_onEnd) fn(entry);
                break;
            case NoticeKind::Event:
                if (auto fn = entry.m_onEvent) fn(track, *n.event);
                if (auto fn = m_onEvent) fn(entry, *n.event);
                break;
        }
    }
    m_notices.clear();
    m_dispatching = false;
}

}  // namespace eng::skel
