// Sampling of key curves and posing a skeleton from an animation.
#include "engine/skeleton/Animation.h"

#include "engine/skeleton/Skeleton.h"

#include <algorithm>

namespace eng::skel {

// Evaluates keyed curves at a given time and writes the results into a skeleton's bones and slots,
// and separately gathers the events in a time span. Keys and events are found by binary search, so
// their times must be in ascending order. Poses are computed from the bones' setup data rather
// than their current values, so applying the same time twice does not accumulate.
template <int N>
void KeyCurve<N>::sample(float time, float* out) const {
    // The last key at or before `time`.
    const auto it = std::upper_bound(times.begin(), times.end(), time);
    // Before the first key its value is held; the curve must have at least one key.
    if (it == times.begin()) {
        std::copy(values.begin(), values.begin() + N, out);
        return;
    }
    const size_t k = static_cast<size_t>(it - times.begin()) - 1;
    const float* v0 = values.data() + k * N;
    if (k + 1 == times.size() || stepped[k]) {
        std::copy(v0, v0 + N, out);
        return;
    }
    const float t0 = times[k], t1 = times[k + 1];
    // The search leaves t0 <= time < t1. With keys at 1 and 3, time 1.5 gives 0.25, so values 10
    // and 20 blend to 12.5.
    const float alpha = t1 > t0 ? (time - t0) / (t1 - t0) : 1.f;
    const float* v1 = v0 + N;
    for (int i = 0; i < N; ++i) out[i] = v0[i] + (v1[i] - v0[i]) * alpha;
}

template struct KeyCurve<1>;
template struct KeyCurve<2>;

void Animation::apply(Skeleton& skeleton, float time) const {
    auto& bones = skeleton.getBones();
    for (const RotateTimeline& tl : rotates) {
        float v;
        tl.curve.sample(time, &v);
        Bone& bone = bones[static_cast<size_t>(tl.bone)];
        bone.setRotation(bone.getData().rotation + v);
    }
    for (const TranslateTimeline& tl : translates) {
        float v[2];
        tl.curve.sample(time, v);
        Bone& bone = bones[static_cast<size_t>(tl.bone)];
        bone.setX(bone.getData().x + v[0]);
        bone.setY(bone.getData().y + v[1]);
    }
    for (const ScaleTimeline& tl : scales) {
        float v[2];
        tl.curve.sample(time, v);
        Bone& bone = bones[static_cast<size_t>(tl.bone)];
        bone.setScaleX(bone.getData().scaleX * v[0]);
        bone.setScaleY(bone.getData().scaleY * v[1]);
    }
    auto& slots = skeleton.getSlots();
    for (const AttachmentTimeline& tl : attachments) {
        const auto it = std::upper_bound(tl.times.begin(), tl.times.end(), time);
        // Before its first key a timeline leaves the slot's attachment as it is.
        if (it == tl.times.begin()) continue;
        const std::string& name = tl.names[static_cast<size_t>(it - tl.times.begin()) - 1];
        Slot& slot = slots[static_cast<size_t>(tl.slot)];
        slot.setAttachment(name.empty() ? nullptr : skeleton.getAttachment(tl.slot, name));
    }
}

// Takes events from `from` inclusive up to `to`, which counts only with `includeEnd`. Consecutive
// spans 0 to 1 and 1 to 2 thus report an event at 1 once. The pointers refer into `events` and
// last only while it is unchanged.
void Animation::collectEvents(double from, double to, bool includeEnd,
                              std::vector<const SkeletonEvent*>& out) const {
    // Compared in double: track times accumulate in double and must not round onto a key time.
    auto first = std::lower_bound(events.begin(), events.end(), from,
                                  [](const SkeletonEvent& e, double t) { return e.time < t; });
    for (auto it = first; it != events.end(); ++it) {
        const double t = it->time;
        if (t < to || (includeEnd && t == to)) {
            out.push_back(&*it);
        } else {
            break;
        }
    }
}

}  // namespace eng::skel
