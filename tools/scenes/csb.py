"""Scene layouts (resources/scenes/*.json) -> scene files (.csb, docs/scene-format.md).

A layout is a scene file's node tree with three conveniences: pictures are named by their entry in
resources/ui/pictures.json ({"ui": "grass-a"}), the sheets those frames come from are listed by the
writer, and "comment" keys are dropped. A layout with "forEachDay": true is written once per row of
days.json, with ${level} and ${day} replaced, and a value that is exactly "${NAME}" replaced by the
row's NAME whatever its type (a day's scale, its list of props). The writer checks node types and keys as the loader
does, so a typo stops the build with the file and the place instead of a scene the game refuses.
"""

import json
import os

from packlib import PackError, load_json

SHARED_KEYS = {"type", "name", "position", "anchor", "size", "scale", "rotation", "visible", "z", "tag",
               "opacity", "color", "layout", "children", "comment"}
TYPE_KEYS = {
    "node": set(),
    "picture": {"image", "flipX", "flipY"},
    "button": {"normal", "pressed", "disabled", "title", "enabled", "pressedZoom"},
    "text": {"text", "font", "fontSize", "textColor", "align", "touchable"},
    "panel": {"background", "clip", "touchable"},
    "scrollview": {"background", "direction", "innerSize", "scrollBar", "inertia"},
    "custom": {"class"},
}
NO_SIZE = {"picture", "text"}
LAYOUT_KEYS = {"left", "right", "bottom", "top", "percentPosition", "percentSize"}
SOURCE_KEYS = {"comment", "forEachDay", "output", "sheets", "root"}


class Resolver:
    """Turns {"ui": name} pictures into files or frames and collects the sheets a scene needs."""

    def __init__(self, pictures, fonts):
        self.pictures = pictures
        self.fonts = {out for _, out in fonts}

    def picture(self, value, where, sheets):
        if not isinstance(value, dict) or len(value) != 1:
            raise ValueError(f"{where}: a picture is one of {{\"ui\": name}}, {{\"file\": path}}, {{\"frame\": name}}")
        (kind, ref), = value.items()
        if kind in ("file", "frame") and isinstance(ref, str):
            return dict(value)
        if kind != "ui" or not isinstance(ref, str):
            raise ValueError(f"{where}: unknown picture source '{kind}'")
        pic = self.pictures.get(ref)
        if pic is None:
            raise ValueError(f"{where}: no picture '{ref}' in resources/ui/pictures.json")
        if pic.sheet:
            if pic.sheet not in sheets:
                sheets.append(pic.sheet)
            return {"frame": pic.frame}
        return {"file": pic.out}


def _substitute(value, variables):
    if isinstance(value, str) and value.startswith("${") and value.endswith("}") and \
            not isinstance(variables.get(value[2:-1], ""), str):
        # A whole value from the row (a number, a list of nodes), its own strings substituted too.
        return _substitute(variables[value[2:-1]], {k: v for k, v in variables.items() if isinstance(v, str)})
    if isinstance(value, str):
        for k, v in variables.items():
            if isinstance(v, str):
                value = value.replace("${" + k + "}", v)
        return value
    if isinstance(value, list):
        return [_substitute(v, variables) for v in value]
    if isinstance(value, dict):
        return {k: _substitute(v, variables) for k, v in value.items()}
    return value


def _convert_node(node, where, resolver, sheets, names):
    if not isinstance(node, dict):
        raise ValueError(f"{where}: a node is an object")
    kind = node.get("type")
    if kind not in TYPE_KEYS:
        raise ValueError(f"{where}: unknown node type {json.dumps(kind)}")
    allowed = SHARED_KEYS | TYPE_KEYS[kind]
    for key in node:
        if key not in allowed or (key == "size" and kind in NO_SIZE):
            raise ValueError(f"{where}.{key}: not a key of a {kind}")
    out = {}
    for key, value in node.items():
        here = f"{where}.{key}"
        if key == "comment":
            continue
        if key in ("image", "normal", "pressed", "disabled"):
            value = resolver.picture(value, here, sheets)
        elif key == "background":
            value = dict(value)
            if "image" in value:
                value["image"] = resolver.picture(value["image"], here + ".image", sheets)
        elif key == "layout":
            if not isinstance(value, dict) or set(value) - LAYOUT_KEYS:
                raise ValueError(f"{here}: a layout takes only {', '.join(sorted(LAYOUT_KEYS))}")
        elif key == "font" or (key == "title" and isinstance(value, dict) and "font" in value):
            font = value if key == "font" else value["font"]
            if font not in resolver.fonts:
                raise ValueError(f"{here}: font '{font}' is not one of the pack's fonts")
        elif key == "children":
            if not isinstance(value, list):
                raise ValueError(f"{here}: expected a list of nodes")
            value = [_convert_node(c, f"{here}[{i}]", resolver, sheets, names) for i, c in enumerate(value)]
        out[key] = value
    if node.get("name"):
        names.append(node["name"])
    return out


def convert(layout, source_name, resolver):
    """One layout document (already substituted) -> (the .csb document, the node names it holds)."""
    sheets = list(layout.get("sheets", []))
    names = []
    try:
        root = _convert_node(layout.get("root"), "root", resolver, sheets, names)
    except ValueError as e:
        raise PackError(source_name, str(e))
    doc = {"format": "tovo-scene", "version": 1}
    if sheets:
        doc["sheets"] = sheets
    doc["root"] = root
    return doc, names


def load_layouts(scenes_dir, days):
    """Every layout of scenes_dir as (output file name, source path, document), days expanded.
    `days` is the rows of days.json."""
    layouts = []
    for entry in sorted(os.listdir(scenes_dir)):
        path = os.path.join(scenes_dir, entry)
        if not entry.endswith(".json") or entry == "days.json":
            continue
        doc = load_json(path)
        if not isinstance(doc.get("output"), str) or "root" not in doc:
            raise PackError(path, "a layout needs 'output' (the .csb name) and 'root'")
        unknown = set(doc) - SOURCE_KEYS
        if unknown:
            raise PackError(path, f"unknown key '{sorted(unknown)[0]}'")
        rows = days if doc.get("forEachDay") else [{}]
        for row in rows:
            variables = dict(row)
            expanded = _substitute(doc, variables)
            if "${" in expanded["output"]:
                raise PackError(path, f"output '{expanded['output']}' names an unknown variable")
            layouts.append((expanded["output"], path, expanded))
    seen = set()
    for output, path, _ in layouts:
        if output in seen:
            raise PackError(path, f"a second layout writes {output}")
        seen.add(output)
    return layouts


def load_days(scenes_dir):
    path = os.path.join(scenes_dir, "days.json")
    doc = load_json(path)
    rows = doc.get("days")
    if not isinstance(rows, list) or not all(isinstance(r, dict) and "day" in r and "level" in r for r in rows):
        raise PackError(path, "expected {\"days\": [{\"day\": ..., \"level\": ...}, ...]}")
    return rows


def write_scene(staging, output, text):
    """Job: one scene file, already converted, written to res/OUTPUT."""
    with open(os.path.join(staging, output), "w", encoding="utf-8") as f:
        f.write(text)
