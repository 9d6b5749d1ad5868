// Keyframed animations: bone rotate/translate/scale curves, slot attachment keys and events.
// Values between keys are interpolated linearly unless the earlier key is stepped (held until the next).
#pragma once

#include "engine/skeleton/SkeletonData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng::skel {

class Skeleton;

// Keys of N values each: times ascending (equal times allowed), values flattened N per key.
template <int N>
struct KeyCurve {
    std::vector<float> times;
    std::vector<float> values;
    std::vector<uint8_t> stepped;  // 1: hold this key's values until the next key

    size_t size() const { return times.size(); }
    // The values at `time`: the first key's before it, the last key's after it. Needs at least one key.
    void sample(float time, float* out) const;
};

// Rotation added to the setup rotation, in degrees.
struct RotateTimeline {
    int bone = 0;
    KeyCurve<1> curve;
};

// Offset added to the setup position (scaled at load).
struct TranslateTimeline {
    int bone = 0;
    KeyCurve<2> curve;
};

// Factors multiplying the setup scale.
struct ScaleTimeline {
    int bone = 0;
    KeyCurve<2> curve;
};

// Attachment shown by a slot from each key's time on; an empty name empties the slot.
struct AttachmentTimeline {
    int slot = 0;
    std::vector<float> times;
    std::vector<std::string> names;
};

class Animation {
public:
    std::string name;
    float duration = 0.f;
    std::vector<RotateTimeline> rotates;
    std::vector<TranslateTimeline> translates;
    std::vector<ScaleTimeline> scales;
    std::vector<AttachmentTimeline> attachments;
    std::vector<SkeletonEvent> events;  // ascending time

    const std::string& getName() const { return name; }
    float getDuration() const { return duration; }

    // Poses the keyed bones and slots as at `time` seconds into the animation (0..duration). Bones and
    // slots without keys keep their current pose. Attachment keys later than `time` change nothing.
    void apply(Skeleton& skeleton, float time) const;

    // Appends the events keyed in [from, to), and also those at exactly `to` when `includeEnd` is set.
    void collectEvents(double from, double to, bool includeEnd, std::vector<const SkeletonEvent*>& out) const;
};

}  // namespace eng::skel
