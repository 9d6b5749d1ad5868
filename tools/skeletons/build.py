#!/usr/bin/python3
"""The skeleton stage of the resource pack: characters on the shared rig and the other skeletons.

    tools/skeletons/build.py --pack build/pack --names-from build/debug/tools/tovo_pack_check
        [--resources resources] [--workers N]

Sources (see docs/resources.md): resources/rig/biped.json, resources/characters/characters.json and
ANIMAL/*.svg, resources/animations/programme.json and MOTION.json, resources/skeletons/NAME.json and
NAME/*.svg. Outputs res/spine/NAME.json, .atlas and .png per skeleton. programme.json must give every
skeleton of the game's programme table exactly the animations the table plays, and cue only voice lines
the game has (the game's own list, read through packlib.names)."""

import functools
import glob
import math
import os
import sys

sys.dont_write_bytecode = True  # no caches in the source tree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, ".."))

import packlib  # noqa: E402
from export import character_figure, export_skeleton, load_motion  # noqa: E402
from parts import Part  # noqa: E402
from packlib import load_json, names  # noqa: E402
from sources import PackError, check_name  # noqa: E402

RANDOM_EVENT = "random-line"


def _follow(rig, overrides):
    out = []
    for f in rig.get("follow", []):
        merged = dict(f)
        merged.update(overrides.get(f["bone"], {}))
        out.append(merged)
    return out


def scaled_rig(rig, look, path, where):
    """The rig with the animal's overall size (its "scale", 1 by default) on the root bone: a tiger
    stands taller than a cat on the same bones and motions."""
    scale = look.get("scale", 1)
    if not isinstance(scale, (int, float)) or isinstance(scale, bool) or not 0.7 <= scale <= 1.3:
        raise PackError(path, f"{where}.scale: a number from 0.7 to 1.3")
    desc = dict(rig)
    desc["bones"] = [dict(rig["bones"][0], scale=[scale, scale])] + rig["bones"][1:]
    return desc


def fit_head_box(desc, animal_dir):
    """The "head-box" slot's polygon fitted round the animal's head and ears (the parts on the head bone
    and its children in the setup pose, head-bone space), for the scenes to keep props clear of."""
    bones = {b["name"]: b for b in desc["bones"]}
    xs, ys = [], []
    for s in desc["slots"]:
        bone = bones[s["bone"]]
        if "part" not in s or (s["bone"] != "head" and bone.get("parent") != "head"):
            continue
        bx, by, bw, bh = Part(os.path.join(animal_dir, s["part"] + ".svg")).box
        ox, oy = bone.get("at", [0, 0]) if s["bone"] != "head" else (0, 0)
        m = -1 if s.get("mirror") else 1
        xs += [ox + m * bx, ox + m * (bx + bw)]
        ys += [oy - by, oy - by - bh]
    if not xs:
        return desc
    box = [min(xs), min(ys), max(xs), min(ys), max(xs), max(ys), min(xs), max(ys)]
    desc["slots"] = [dict(s, box=[round(v) for v in box]) if s["name"] == "head-box" else s for s in desc["slots"]]
    return desc


def _entry(spec, path, anim):
    if isinstance(spec, str):
        return {"motion": spec}
    if not isinstance(spec, dict) or not isinstance(spec.get("motion"), str):
        raise PackError(path, f"{anim}: needs a motion name")
    return spec


# A line is started only while this much of its step is left (the exercise scene's rule, with a margin).
LAST_CUE_BEFORE_END = 2.0


def character_events(spec, step, path, anim):
    """Event keys of one programme animation: "loop-end" at the end of every loop, the voice cues named
    after their lines (int = the loop in which the line is spoken, float 0) at the motion's first cue time,
    so that a count keeps the beat, and random-line cues (float 1, int = the loop count at which one is
    drawn) at its last cue time where no voice cue counts.

    Cue lines are spoken in a cycle of four loops: the n-th listed in loop n, or in the loop its
    {"line", "loop"} says, again every four loops. With "from": SECONDS (when the step's own line has
    ended) the cycle's first loop is the first loop whose cue time is that far into the step, and the
    cycle grows by the loops waited, so every repeat keeps the same pause before it. The exercise scene
    counts cue loops modulo a period that "loop-end" may set; such a cycle is written out loop by loop
    instead (one event per loop it speaks in) under a period longer than the step, so each event speaks
    once, and "loop-end" itself, a voice cue by the scene's rule, never matches."""
    cue_specs = spec.get("cues", [])
    rest = spec.get("rest", False)
    start = spec.get("from", 0)
    if isinstance(start, bool) or not isinstance(start, (int, float)) or not 0 <= start < step:
        raise PackError(path, f"{anim}.from: seconds into the step, from 0 to {step:g}")

    def make(duration, cue_times):
        cue_time = cue_times[0]
        waited = max(0, math.ceil((start - cue_time) / duration - 1e-6)) if cue_specs else 0
        loops_in_step = math.ceil(step / duration)
        period = loops_in_step + 2 if waited else 0
        events = [{"time": round(duration, 4), "event": "loop-end", "int": period, "float": 0}]
        for i, cue in enumerate(cue_specs):
            if isinstance(cue, str):
                line, loop = cue, i % 4 + 1
            else:
                line, loop = (cue.get("line"), cue.get("loop")) if isinstance(cue, dict) else (None, None)
            if not isinstance(line, str) or not isinstance(loop, int) or not 1 <= loop <= 4:
                raise PackError(path, f"{anim}.cues[{i}]: a line name, or {{\"line\", \"loop\": 1..4}}")
            if not waited:
                events.append({"time": round(cue_time, 4), "event": line, "int": loop, "float": 0})
                continue
            spoken = waited + loop
            while (spoken - 1) * duration + cue_time < step - LAST_CUE_BEFORE_END:
                events.append({"time": round(cue_time, 4), "event": line, "int": spoken, "float": 0})
                spoken += waited + 4
        if not cue_specs and not rest:
            loops = sorted({max(1, round(s / duration)) for s in (0.35 * step, 0.65 * step)})
            for n in loops:
                events.append({"time": round(cue_times[-1], 4), "event": RANDOM_EVENT, "int": n, "float": 1})
        return events
    return make


def build_character(staging, res, skel):
    rig_path = os.path.join(res, "rig", "biped.json")
    rig = load_json(rig_path)
    chars_path = os.path.join(res, "characters", "characters.json")
    look = load_json(chars_path).get(skel)
    prog_path = os.path.join(res, "animations", "programme.json")
    programme = load_json(prog_path)
    if not isinstance(look, dict) or not isinstance(look.get("animal"), str):
        raise PackError(chars_path, f"{skel}: needs an animal folder")
    entries = programme.get("characters", {}).get(skel)
    if not isinstance(entries, dict) or not entries:
        raise PackError(prog_path, f"characters.{skel}: needs its animations")
    step = float(programme.get("step", 20))
    animal_dir = os.path.join(res, "characters", check_name(look["animal"], chars_path, f"{skel}.animal"))
    anim_dir = os.path.join(res, "animations")
    animations = []
    for anim, spec in entries.items():
        spec = _entry(spec, prog_path, anim)
        src, src_path = load_motion(anim_dir, spec["motion"], prog_path)
        animations.append((anim, src, src_path, character_events(spec, step, prog_path, anim)))
    desc = fit_head_box(scaled_rig(rig, look, chars_path, skel), animal_dir)
    desc["size"] = [900, 1500]
    export_skeleton(staging, skel, desc, rig_path, [animal_dir], animations,
                    follow=_follow(rig, look.get("follow", {})))


def build_other(staging, res, name):
    path = os.path.join(res, "skeletons", name + ".json")
    desc = load_json(path)
    rig = load_json(os.path.join(res, "rig", "biped.json"))
    chars_path = os.path.join(res, "characters", "characters.json")
    looks = load_json(chars_path)
    figures = {}
    for s in desc.get("slots", []):
        part = s.get("part", "")
        if part.startswith("figure-") and part not in figures:
            check_name(part, path, f"slot '{s.get('name')}' part")
            animal = part[len("figure-"):]
            animal_dir = os.path.join(res, "characters", animal)
            if not os.path.isdir(animal_dir):
                raise PackError(path, f"slot '{s.get('name')}': no character folder {animal_dir}")
            look = next((v for k, v in sorted(looks.items()) if isinstance(v, dict) and v.get("animal") == animal), {})
            figures[part] = character_figure(scaled_rig(rig, look, chars_path, part), animal_dir)
    animations = []
    for anim, src in desc.get("animations", {}).items():
        evs = src.get("events", [])
        animations.append((anim, src, path, lambda d, c, evs=evs: [dict(e) for e in evs]))
    export_skeleton(staging, name, desc, path, [os.path.join(res, "skeletons", name)], animations, figures)


def _cue_lines(spec):
    for cue in spec.get("cues", []) if isinstance(spec, dict) else []:
        line = cue.get("line") if isinstance(cue, dict) else cue
        if isinstance(line, str):
            yield line


def check_programme(res, game):
    """programme.json against the game's list: the skeletons of the programme table, each with exactly the
    animations the table plays, and every cue a voice line the game has."""
    path = os.path.join(res, "animations", "programme.json")
    characters = load_json(path).get("characters")
    if not isinstance(characters, dict):
        raise PackError(path, "characters: needs the skeletons of the programme table")
    unknown = sorted(set(characters) - set(game.animations))
    if unknown:
        raise PackError(path, f"characters.{unknown[0]}: not a skeleton of the game's programme table")
    voices = set(game.voices)
    for skel, played in sorted(game.animations.items()):
        entries = characters.get(skel)
        if not isinstance(entries, dict):
            raise PackError(path, f"characters.{skel}: needs the animations the game plays")
        missing, unplayed = sorted(set(played) - set(entries)), sorted(set(entries) - set(played))
        if missing:
            raise PackError(path, f"characters.{skel}: no {missing[0]}, which the game plays")
        if unplayed:
            raise PackError(path, f"characters.{skel}.{unplayed[0]}: not an animation the game plays")
        for anim, spec in entries.items():
            for line in _cue_lines(spec):
                if line not in voices:
                    raise PackError(path, f"characters.{skel}.{anim}: the cue {line} is not a voice line the game has")


def plan(stage, res, names_from):
    check_programme(res, names.read(names_from))
    rsvg = packlib.tool_version(["rsvg-convert", "--version"])
    netpbm = packlib.tool_version(["pnmtopng", "--version"])
    code = sorted(glob.glob(os.path.join(HERE, "*.py"))) + [os.path.join(HERE, "..", "packlib", "__init__.py")]
    shared = [os.path.join(res, "rig", "biped.json")]
    chars_path = os.path.join(res, "characters", "characters.json")
    looks = load_json(chars_path)
    for skel in sorted(looks):
        check_name(skel, chars_path, "skeleton")
        if not isinstance(looks[skel], dict):
            raise PackError(chars_path, f"{skel}: needs an animal folder")
        animal = check_name(looks[skel].get("animal"), chars_path, f"{skel}.animal")
        files = (code + shared + [chars_path] + glob.glob(os.path.join(res, "characters", animal, "*.svg"))
                 + glob.glob(os.path.join(res, "animations", "*.json")))
        key = packlib.hash_inputs(files, [rsvg, netpbm, skel])
        outs = [f"spine/{skel}.{ext}" for ext in ("json", "atlas", "png")]
        stage.add(packlib.Job(skel, key, outs, build_character, (res, skel)))
    for path in sorted(glob.glob(os.path.join(res, "skeletons", "*.json"))):
        name = check_name(os.path.basename(path)[:-5], path, "skeleton file name")
        figures = {s.get("part", "")[len("figure-"):] for s in load_json(path).get("slots", [])
                   if isinstance(s, dict) and str(s.get("part", "")).startswith("figure-")}
        files = (code + shared + [path, chars_path] + glob.glob(os.path.join(res, "skeletons", name, "*.svg"))
                 + [f for a in sorted(figures) for f in glob.glob(os.path.join(res, "characters", a, "*.svg"))])
        key = packlib.hash_inputs(files, [rsvg, netpbm, name])
        outs = [f"spine/{name}.{ext}" for ext in ("json", "atlas", "png")]
        stage.add(packlib.Job(name, key, outs, build_other, (res, name)))


if __name__ == "__main__":
    program = names.take_program(sys.argv)
    packlib.main("skeletons", __doc__, functools.partial(plan, names_from=program), tools=("rsvg-convert", "pnmtopng"))
