// Animation tracks over a skeleton: each track plays one entry at a time, with a queue of entries that
// follow it. Setting an animation replaces the track's entry at once (no mixing). Main thread.
//
// Timing: an entry's track time advances by dt * state time scale * entry time scale in update(). A
// looping entry completes each time it wraps; a non-looping one completes once, when its track time
// reaches the duration, and then holds its last pose. Events fire when the track time passes their key
// time (an event at the very end fires with the completion). Listeners run at the end of update(), in
// order, and may change the state (set, queue, clear) from inside.
#pragma once

#include "engine/skeleton/Animation.h"
#include "engine/skeleton/SkeletonData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng::skel {

class Skeleton;

// One animation scheduled on a track. Valid from the call that made it until it ends (replaced, cleared
// or followed by the next entry) and its end listeners have run.
class TrackEntry {
public:
    using CompleteListener = std::function<void(int trackIndex, int loopCount)>;
    using EndListener = std::function<void(int trackIndex)>;
    using EventListener = std::function<void(int trackIndex, const SkeletonEvent& event)>;

    int getTrackIndex() const { return m_trackIndex; }
    const Animation& getAnimation() const { return *m_animation; }
    bool getLoop() const { return m_loop; }
    void setLoop(bool loop) { m_loop = loop; }
    // Seconds this entry has played (not counting its delay).
    double getTrackTime() const { return m_trackTime; }
    // The time inside the animation the entry poses: wrapped when looping, clamped otherwise.
    float getAnimationTime() const;
    // Seconds still to wait before the entry starts (queued or delayed entries).
    float getDelay() const { return m_delay; }
    float getTimeScale() const { return m_timeScale; }
    void setTimeScale(float scale) { m_timeScale = scale; }
    // Completed passes through the animation.
    int getLoopCount() const { return m_loopCount; }
    bool hasStarted() const { return m_started; }

    // Called each time the animation completes (each loop when looping) with the number of passes.
    void setCompleteListener(CompleteListener listener) { m_onComplete = std::move(listener); }
    // Called when the entry leaves its track.
    void setEndListener(EndListener listener) { m_onEnd = std::move(listener); }
    // Called for each event the entry fires.
    void setEventListener(EventListener listener) { m_onEvent = std::move(listener); }

private:
    friend class AnimationState;
    int m_trackIndex = 0;
    const Animation* m_animation = nullptr;
    bool m_loop = false;
    bool m_started = false;
    bool m_ended = false;
    double m_trackTime = 0.0;
    float m_delay = 0.f;
    double m_startAfter = 0.0;  // queued: the previous entry's track time at which this one starts
    float m_timeScale = 1.f;
    int m_loopCount = 0;
    std::shared_ptr<TrackEntry> m_next;
    CompleteListener m_onComplete;
    EndListener m_onEnd;
    EventListener m_onEvent;
};

class AnimationState {
public:
    // Listeners for every entry of the state (after the entry's own listener).
    using CompleteListener = std::function<void(TrackEntry& entry, int loopCount)>;
    using EndListener = std::function<void(TrackEntry& entry)>;
    using EventListener = std::function<void(TrackEntry& entry, const SkeletonEvent& event)>;

    // Animations are looked up in `data`, which must not be null.
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // Plays the named animation on the track at once, ending the current entry and dropping the queue.
    // Answers the new entry, or null (with one engine-log line) for an unknown name or a negative track.
    TrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    TrackEntry* setAnimation(int trackIndex, const Animation& animation, bool loop);
    // Queues an animation after the track's last entry. With `delay` > 0 it starts when that entry has
    // played `delay` seconds; otherwise when that entry next completes its animation (a looping one: the
    // pass under way), shifted by `delay`. On an empty track it starts after `delay` seconds (0 at once).
    // Null like setAnimation.
    TrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay);
    TrackEntry* addAnimation(int trackIndex, const Animation& animation, bool loop, float delay);

    // The entry playing on the track (possibly still waiting for its delay), or null.
    TrackEntry* getCurrent(int trackIndex) const;
    size_t getTrackCount() const { return m_tracks.size(); }

    // Ends every track's entry and drops the queues.
    void clearTracks();
    void clearTrack(int trackIndex);

    // Multiplies every dt passed to update(); 0 freezes the animations and their events.
    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

    // Advances the tracks by `dt` seconds, fires events, completions and ends, starts queued entries.
    void update(float dt);
    // Poses the skeleton from every started entry, lower tracks first. Fires nothing.
    void apply(Skeleton& skeleton) const;

    void setCompleteListener(CompleteListener listener) { m_onComplete = std::move(listener); }
    void setEndListener(EndListener listener) { m_onEnd = std::move(listener); }
    void setEventListener(EventListener listener) { m_onEvent = std::move(listener); }

    const SkeletonData& getData() const { return *m_data; }

private:
    enum class NoticeKind { Complete, End, Event };
    struct Notice {
        NoticeKind kind;
        std::shared_ptr<TrackEntry> entry;
        int loopCount = 0;
        const SkeletonEvent* event = nullptr;
    };

    std::shared_ptr<TrackEntry> newEntry(int trackIndex, const Animation& animation, bool loop);
    void endEntry(const std::shared_ptr<TrackEntry>& entry);
    void disposeQueue(const std::shared_ptr<TrackEntry>& entry);
    // Plays the entry from `from` to `to` seconds of track time, noting events and completions.
    void advance(const std::shared_ptr<TrackEntry>& entry, double from, double to);
    void updateTrack(size_t track, double dt);
    void dispatch();
    const Animation* find(const std::string& name, int trackIndex) const;

    std::shared_ptr<const SkeletonData> m_data;
    std::vector<std::shared_ptr<TrackEntry>> m_tracks;
    std::vector<Notice> m_notices;
    std::vector<const SkeletonEvent*> m_eventScratch;
    float m_timeScale = 1.f;
    bool m_dispatching = false;
    CompleteListener m_onComplete;
    EndListener m_onEnd;
    EventListener m_onEvent;
};

}  // namespace eng::skel
