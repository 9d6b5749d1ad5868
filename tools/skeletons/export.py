"""Skeleton export: one rig description (bones, slots with SVG parts or bounding boxes) and its motions
become spine/NAME.json, spine/NAME.atlas and spine/NAME.png in the formats of docs/skeleton-format.md."""

import json
import os

import atlas
import motion
from parts import Part, figure_svg, part_from_text
from packlib import load_json
from sources import PackError, check_name


def check_rig(desc, path):
    """Validates bones and slots of a rig-like description; answers the set of bone names."""
    bones = desc.get("bones")
    if not isinstance(bones, list) or not bones:
        raise PackError(path, "bones: needs a list of bones")
    seen = set()
    for i, b in enumerate(bones):
        if not isinstance(b, dict) or not isinstance(b.get("name"), str) or not b["name"]:
            raise PackError(path, f"bones[{i}]: needs a name")
        if i == 0 and "parent" in b:
            raise PackError(path, "bones[0]: the root has no parent")
        if i > 0 and b.get("parent") not in seen:
            raise PackError(path, f"bones[{i}] '{b['name']}': parent '{b.get('parent')}' is not listed before it")
        if b["name"] in seen:
            raise PackError(path, f"bones[{i}]: '{b['name']}' is listed twice")
        seen.add(b["name"])
    for i, s in enumerate(desc.get("slots", [])):
        if not isinstance(s, dict) or not s.get("name"):
            raise PackError(path, f"slots[{i}]: needs a name")
        if s.get("bone") not in seen:
            raise PackError(path, f"slots[{i}] '{s['name']}': no bone '{s.get('bone')}' in the rig")
        if "part" not in s and "box" not in s and "parts" not in s and not s.get("others"):
            raise PackError(path, f"slots[{i}] '{s['name']}': needs a part, parts, others or a box")
    return seen


def slot_attachments(slot):
    """Attachment names of a slot: its part (the setup one) and the others it can switch to."""
    if "box" in slot:
        return [slot["name"]]
    names = [slot["part"]] if "part" in slot else []
    return names + list(slot.get("others", []))


def _resolve_part(name, part_dirs, figures):
    if name.startswith("figure-"):
        if name not in figures:
            raise PackError(name, "no such figure")
        return figures[name]
    for d in part_dirs:
        p = os.path.join(d, name + ".svg")
        if os.path.exists(p):
            return Part(p)
    raise PackError(os.path.join(part_dirs[0], name + ".svg"), "part file is missing")


def character_figure(rig, animal_dir):
    """The whole animal in the setup pose as one Part (for pictures such as the selector's)."""
    parts = {}
    drawn = [s for s in rig["slots"] if "part" in s]  # not the boxes
    for s in drawn:
        if s["part"] not in parts:
            parts[s["part"]] = _resolve_part(s["part"], [animal_dir], {})
    text, _ = figure_svg(rig["bones"], drawn, parts)
    return part_from_text(text, animal_dir)


def export_skeleton(staging, name, desc, path, part_dirs, animations, figures=None, follow=()):
    """Writes the three files of skeleton `name` below staging/spine/.

    desc: bones and slots (rig format); path: the file named in errors; part_dirs: folders searched for
    PART.svg; animations: [(anim name, motion dict, motion file, events fn(duration, cues) -> list)];
    figures: {"figure-NAME": Part}; follow: the rig's secondary-motion list."""
    figures = figures or {}
    bone_names = check_rig(desc, path)
    slots = desc.get("slots", [])
    rig = {"bones": bone_names, "slots": {s["name"]: set(slot_attachments(s)) for s in slots}}

    parts, scales, pixel_scales = {}, {}, {}
    for s in slots:
        check_name(s["name"], path, "slot")
        detail = s.get("detail", 1.0)
        if not isinstance(detail, (int, float)) or isinstance(detail, bool) or not 0 < detail <= 1:
            raise PackError(path, f"slot '{s['name']}': detail must be a number above 0 and at most 1")
        for pname in slot_attachments(s) if "box" not in s else []:
            check_name(pname, path, f"slot '{s['name']}' part")
            if pname not in parts:
                parts[pname] = _resolve_part(pname, part_dirs, figures)
                scales[pname] = float(s.get("scale", 1.0))
                # Fewer pixels for a soft drawing; the game stretches them to the same size.
                pixel_scales[pname] = scales[pname] * float(detail)
    out_dir = os.path.join(staging, "spine")
    os.makedirs(out_dir, exist_ok=True)
    atlas_lines = []
    if parts:
        atlas_lines = atlas.render_page(parts, pixel_scales, os.path.join(out_dir, name + ".png"), path)
    with open(os.path.join(out_dir, name + ".atlas"), "w") as f:
        f.write(f"# {name}: generated from resources/ by tools/skeletons\n" + "\n".join(atlas_lines) + "\n")

    bones_json = []
    for b in desc["bones"]:
        entry = {"name": b["name"]}
        for key in ("parent", "at", "angle", "scale"):
            if key in b:
                entry[key] = b[key]
        bones_json.append(entry)
    slots_json, attachments = [], []
    for s in slots:
        slot = {"name": s["name"], "bone": s["bone"]}
        if "box" in s:
            attachments.append({"slot": s["name"], "name": s["name"], "type": "box", "points": s["box"]})
            slot["attachment"] = s["name"]
        else:
            if "part" in s:
                slot["attachment"] = s["part"]
            for pname in slot_attachments(s):
                p, k = parts[pname], scales[pname]
                cx, cy = p.centre()
                m = -1 if s.get("mirror") else 1
                attachments.append({"slot": s["name"], "name": pname, "type": "region", "region": pname,
                                    "at": [round(cx * k * m, 2), round(cy * k, 2)], "scale": [m, 1],
                                    "size": [round(p.box[2] * k, 2), round(p.box[3] * k, 2)]})
        if "color" in s:
            slot["color"] = s["color"]
        slots_json.append(slot)

    parsed = []
    for anim_name, src, src_path, make_events in animations:
        duration, curves, slot_keys, cues = motion.parse_motion(src, src_path, rig)
        motion.add_follow(curves, duration, [f for f in follow if f["bone"] in bone_names])
        parsed.append((anim_name, duration, curves, slot_keys, make_events(duration, cues) if make_events else []))
    setup_slots = {s["name"]: (s["name"] if "box" in s else s.get("part")) for s in slots}
    motion.key_shared_pose([(p[2], p[3]) for p in parsed], setup_slots)
    events, anims = {}, []
    for anim_name, duration, curves, slot_keys, evs in parsed:
        for e in evs:
            events.setdefault(e["event"], {"name": e["event"], "int": 0, "float": 0, "string": ""})
        anims.append(motion.export_animation(anim_name, duration, curves, slot_keys, evs))
    doc = {"format": "tovo-skeleton", "version": 1, "size": desc.get("size", [0, 0]),
           "bones": bones_json, "slots": slots_json,
           "skins": [{"name": "default", "attachments": attachments}],
           "events": sorted(events.values(), key=lambda e: e["name"]), "animations": anims}
    with open(os.path.join(out_dir, name + ".json"), "w") as f:
        json.dump(doc, f, separators=(",", ":"))


def load_motion(anim_dir, motion_name, user):
    """The motion source resources/animations/NAME.json; `user` names who asked for it on errors."""
    path = os.path.join(anim_dir, motion_name + ".json")
    if not os.path.exists(path):
        raise PackError(user, f"motion '{motion_name}' has no file {path}")
    return load_json(path), path
