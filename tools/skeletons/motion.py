"""Animations: keyframes with easing from the text sources, baked into the linear and stepped keys of the
skeleton format, with mirrored and phase-shifted copies, secondary motion of ears and tails, and events.

A motion source is one JSON object:
    {"duration": 2.0,
     "bones": {"hip": {"translate": [[0, 0, 0], [0.5, 0, -60], [1, 0, 0], [2, 0, 0]]},
               "arm-upper-l": {"rotate": [[0, 0], [1, -170, "linear"], [2, 0]]},
               "arm-upper-r": {"like": "arm-upper-l", "shift": 1.0}},
     "slots": {"eyes": [[0, "eyes"], [1.4, "eyes-closed"], [1.55, "eyes"]]},
     "cues": [0.5, 1.5]}
Each key is [time, value...] with an optional last word for the easing of the segment that starts there:
"smooth" (the default, ease in and out), "linear", "in", "out" or "step". Every bone timeline starts at 0
and ends at the duration with the same values, so that the loop is clean. "like" copies another bone's
keys mirrored for the other side (angles and x negated; "mirror": false copies them as they are),
"shift" delays the copy by that many seconds, wrapping round the loop. "once": true marks an animation
played once (a logo, an entrance): its keys need not end where they began. "cues" are times inside the
loop: voice cues are spoken at the first, random lines at the last (the middle of the loop when absent).
"""

import math

from sources import PackError

BAKE_RATE = 15.0  # keys per second for eased segments and derived timelines
EASES = {
    "smooth": lambda u: u * u * (3 - 2 * u),
    "linear": lambda u: u,
    "in": lambda u: u * u,
    "out": lambda u: 1 - (1 - u) * (1 - u),
    "step": lambda u: 0.0,
}
WIDTH = {"rotate": 1, "translate": 2, "scale": 2}
DIGITS = {"rotate": 2, "translate": 1, "scale": 4}
REST = {"rotate": (0.0,), "translate": (0.0, 0.0), "scale": (1.0, 1.0)}


class Curve:
    """A periodic function of time over [0, duration], from keys or from another function."""

    def __init__(self, duration, keys=None, fn=None):
        self.duration = duration
        self.keys = keys  # [(t, values, ease)] or None for a derived curve
        self.fn = fn

    def __call__(self, t):
        if self.fn:
            return self.fn(t % self.duration if self.duration > 0 else 0.0)
        keys = self.keys
        if t <= keys[0][0]:
            return keys[0][1]
        for (t0, v0, ease), (t1, v1, _) in zip(keys, keys[1:]):
            if t < t1:
                u = EASES[ease]((t - t0) / (t1 - t0)) if t1 > t0 else 1.0
                return tuple(a + (b - a) * u for a, b in zip(v0, v1))
        return keys[-1][1]

    def bake(self, kind):
        """Keys of the skeleton format: [t, values...] with "step" where a value is held."""
        digits = DIGITS[kind]
        out = []

        def emit(t, values, step=False):
            key = [round(t, 4)] + [round(v, digits) + 0.0 for v in values]
            if step:
                key.append("step")
            if out and out[-1][0] > key[0]:
                key[0] = out[-1][0]
            out.append(key)

        if self.keys is None:
            n = max(2, math.ceil(self.duration * BAKE_RATE))
            for i in range(n + 1):
                t = self.duration * i / n
                emit(t, self(t))
            return out
        for (t0, v0, ease), (t1, _, _) in zip(self.keys, self.keys[1:]):
            if ease == "step":
                emit(t0, v0, True)
            elif ease == "linear" or t1 <= t0:
                emit(t0, v0)
            else:
                n = max(1, math.ceil((t1 - t0) * BAKE_RATE))
                for i in range(n):
                    t = t0 + (t1 - t0) * i / n
                    emit(t, self(t))
        emit(self.keys[-1][0], self.keys[-1][1])
        return out


def _parse_keys(keys, kind, duration, path, where, once=False):
    width = WIDTH[kind]
    if not isinstance(keys, list) or not keys:
        raise PackError(path, f"{where}: needs a list of keys")
    parsed, last = [], 0.0
    for i, key in enumerate(keys):
        w = f"{where}[{i}]"
        if not isinstance(key, list) or len(key) not in (width + 1, width + 2):
            raise PackError(path, f"{w}: a key is [time, {width} value(s)] and an optional easing")
        ease = key[width + 1] if len(key) == width + 2 else "smooth"
        if ease not in EASES:
            raise PackError(path, f"{w}: unknown easing '{ease}'")
        nums = key[:width + 1]
        if not all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in nums):
            raise PackError(path, f"{w}: time and values must be numbers")
        t = float(nums[0])
        if t < last or t > duration + 1e-6:
            raise PackError(path, f"{w}: key times must not decrease and stay within the duration")
        last = t
        parsed.append((t, tuple(float(v) for v in nums[1:]), ease))
    if once:
        return parsed
    if parsed[0][0] != 0 or abs(parsed[-1][0] - duration) > 1e-6:
        raise PackError(path, f"{where}: the first key must be at 0 and the last at the duration {duration}")
    def differ(a, b):  # whole turns of a rotation close the loop as well
        d = abs(a - b)
        return (min(d % 360, 360 - d % 360) if kind == "rotate" else d) > 1e-3
    if any(differ(a, b) for a, b in zip(parsed[0][1], parsed[-1][1])):
        raise PackError(path, f"{where}: first and last keys differ, so the loop would jump")
    return parsed


def _copy(curve, kind, mirror, shift):
    """A curve that repeats `curve` `shift` seconds later, mirrored for the other side if asked."""
    def flip(values):
        if not mirror or kind == "scale":
            return values
        return (-values[0],) + tuple(values[1:]) if kind == "rotate" else (-values[0], values[1])
    if shift == 0 and curve.keys is not None:
        return Curve(curve.duration, keys=[(t, flip(v), e) for t, v, e in curve.keys])
    d = curve.duration
    return Curve(d, fn=lambda t: flip(curve((t - shift) % d)))


def parse_motion(motion, path, rig):
    """Checks a motion source against `rig` (bones: set, slots: {slot: set of attachments}).
    Answers (duration, {bone: {kind: Curve}}, {slot: [[t, name]]}, cue times)."""
    duration = motion.get("duration")
    if not isinstance(duration, (int, float)) or isinstance(duration, bool) or not 0 < duration <= 10:
        raise PackError(path, "duration: a number of seconds above 0 and at most 10")
    duration = float(duration)
    bones_src = motion.get("bones", {})
    if not isinstance(bones_src, dict):
        raise PackError(path, "bones: must be an object of bone names")
    once = motion.get("once", False) is True
    curves, copies = {}, {}
    for bone, spec in bones_src.items():
        where = f"bones.{bone}"
        if bone not in rig["bones"]:
            raise PackError(path, f"{where}: no bone '{bone}' in the rig")
        if not isinstance(spec, dict):
            raise PackError(path, f"{where}: must be an object")
        if "like" in spec:
            copies[bone] = spec
            continue
        unknown = set(spec) - set(WIDTH)
        if unknown:
            raise PackError(path, f"{where}: unknown timeline '{sorted(unknown)[0]}'")
        curves[bone] = {k: Curve(duration, keys=_parse_keys(v, k, duration, path, f"{where}.{k}", once))
                        for k, v in spec.items()}
    for bone, spec in copies.items():
        src = spec["like"]
        if src not in curves:
            raise PackError(path, f"bones.{bone}.like: '{src}' is not a keyed bone of this motion")
        shift = spec.get("shift", 0)
        if not isinstance(shift, (int, float)) or isinstance(shift, bool):
            raise PackError(path, f"bones.{bone}.shift: must be a number of seconds")
        mirror = spec.get("mirror", True)
        curves[bone] = {k: _copy(c, k, mirror, float(shift)) for k, c in curves[src].items()}
    slots = {}
    for slot, keys in motion.get("slots", {}).items():
        if slot not in rig["slots"]:
            raise PackError(path, f"slots.{slot}: no slot '{slot}' in the rig")
        if not isinstance(keys, list):
            raise PackError(path, f"slots.{slot}: needs a list of [time, attachment] keys")
        last = 0.0
        for i, key in enumerate(keys):
            if (not isinstance(key, list) or len(key) != 2 or not isinstance(key[0], (int, float))
                    or key[0] < last or key[0] > duration):
                raise PackError(path, f"slots.{slot}[{i}]: a key is [time, attachment] in time order")
            if key[1] is not None and key[1] not in rig["slots"][slot]:
                raise PackError(path, f"slots.{slot}[{i}]: slot '{slot}' has no attachment '{key[1]}'")
            last = key[0]
        slots[slot] = keys
    cues = motion.get("cues", [duration / 2])
    if not isinstance(cues, list) or not cues or not all(
            isinstance(t, (int, float)) and 0 <= t < duration for t in cues):
        raise PackError(path, "cues: a list of times inside the loop")
    return duration, curves, slots, cues


def add_follow(curves, duration, follow):
    """Secondary motion: each follower bone trails its sources' rotation by `delay` seconds, flops with
    the hip's vertical motion, and may wag; the result is added to the follower's own rotation."""
    def rot_sum(bones):
        parts = [curves[b]["rotate"] for b in bones if "rotate" in curves.get(b, {})]
        return lambda t: sum(c(t)[0] for c in parts)
    hip = curves.get("hip", {}).get("translate")
    for f in follow:
        bone, delay = f["bone"], f.get("delay", 0.12)
        gain, bounce, wag = f.get("gain", 0.7), f.get("bounce", 0.0), f.get("wag", 0.0)
        r = rot_sum(f.get("source", []))
        own = curves.get(bone, {}).get("rotate")
        cycles = max(1, round(duration / 0.8))

        def fn(t, r=r, own=own, delay=delay, gain=gain, bounce=bounce, wag=wag, cycles=cycles):
            back = (t - delay) % duration
            v = gain * (r(back) - r(t))
            if hip is not None:
                v += bounce * (hip(back)[1] - hip(t)[1])
            v += wag * math.sin(2 * math.pi * cycles * t / duration)
            if own is not None:
                v += own(t)[0]
            return (v,)
        curves.setdefault(bone, {})["rotate"] = Curve(duration, fn=fn)


def key_shared_pose(animations, setup_slots):
    """Every animation of a skeleton starts from a defined pose, whatever ran before it: a timeline that
    some animation of the skeleton has and this one lacks gets one key at 0 holding the setup value
    (the runtime leaves unkeyed bones and slots as the previous animation left them).

    animations: [(curves {bone: {kind: Curve}}, slot keys {slot: [[t, name]]})], changed in place;
    setup_slots: {slot: its setup attachment or None}."""
    kinds = {(bone, kind) for curves, _ in animations for bone, tls in curves.items() for kind in tls}
    slots = {slot for _, slot_keys in animations for slot in slot_keys}
    for curves, slot_keys in animations:
        for bone, kind in kinds:
            tls = curves.setdefault(bone, {})
            if kind not in tls:
                tls[kind] = Curve(0.0, keys=[(0.0, REST[kind], "step")])
        for slot in slots:
            if slot not in slot_keys:
                slot_keys[slot] = [[0, setup_slots.get(slot)]]
            elif slot_keys[slot][0][0] > 0:
                slot_keys[slot] = [[0, setup_slots.get(slot)]] + slot_keys[slot]


def export_animation(name, duration, curves, slots, events):
    """The animation object of the skeleton JSON."""
    bones = []
    for bone in sorted(curves):
        entry = {"bone": bone}
        for kind in ("rotate", "translate", "scale"):
            if kind in curves[bone]:
                entry[kind] = curves[bone][kind].bake(kind)
        bones.append(entry)
    anim = {"name": name, "duration": round(duration, 4), "bones": bones}
    if slots:
        anim["slots"] = [{"slot": s, "attachment": k} for s, k in sorted(slots.items())]
    if events:
        anim["events"] = sorted(events, key=lambda e: e["time"])
    return anim
