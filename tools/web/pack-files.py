#!/usr/bin/env python3
"""Packs the resource pack's run-time files for the browser's page, in parts the page fetches itself and
writes below /pack in the browser's memory file system.

A part is one file: a line of JSON, {"files": [[PATH, SIZE], ...], "levels": [NAME, ...]} with PATH
relative to the pack's root, then the files' bytes one after another in that order. Only the pack's `res`
folder is packed (the build's stamps and locks beside it are not needed at run time).

The first part holds what the named levels open until their first frame, so that the game can launch
before the rest is in; every other file goes into the second part. A `--level NAME` brings its scene
(res/NAME.csb) and every pack file the scene names; a `--skeleton NAME` its skeleton, atlas and the atlas's
pages (res/spine/); a `--file PATH` (relative to the root; a folder for all of its files) what the game's
code opens by name. The first part's "levels" are the level names: the page starts any other level only
once every part is in.

A part is written only when its bytes change: its time stamp is the server's validator.

    pack-files.py PACK_DIR FIRST_OUT LATER_OUT [--level NAME]... [--skeleton NAME]... [--file PATH]...
"""

import argparse
import json
import os
import sys


def run_time_files(pack_dir):
    """Paths below `res`, relative to the pack's root, sorted (the parts' bytes do not depend on the
    order a directory lists)."""
    found = []
    for folder, dirs, files in os.walk(os.path.join(pack_dir, "res")):
        dirs[:] = [d for d in dirs if not d.startswith(".")]
        for name in files:
            if not name.startswith("."):
                found.append(os.path.relpath(os.path.join(folder, name), pack_dir).replace(os.sep, "/"))
    return sorted(found)


def strings_in(value):
    """Every string value of a parsed JSON document."""
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for item in value:
            yield from strings_in(item)
    elif isinstance(value, dict):
        for item in value.values():
            yield from strings_in(item)


def scene_files(pack_dir, level, packed):
    """The level's scene and the pack files its strings name (pictures, fonts, nested scenes)."""
    scene = f"res/{level}.csb"
    if scene not in packed:
        sys.exit(f"pack-files: no scene {scene} in {pack_dir}")
    try:
        with open(os.path.join(pack_dir, scene), encoding="utf-8") as f:
            document = json.load(f)
    except (OSError, ValueError) as e:
        sys.exit(f"pack-files: {scene} cannot be read: {e}")
    # A scene names files as the game finds them: below the search paths res/ and res/txtres/.
    named = {root + s for s in strings_in(document) for root in ("res/", "res/txtres/") if root + s in packed}
    return [scene] + sorted(named)


def skeleton_files(pack_dir, name, packed):
    """A skeleton's data, its atlas and the atlas's pages (each named by a line "page FILE ...")."""
    atlas = f"res/spine/{name}.atlas"
    found = [f"res/spine/{name}.json", atlas]
    missing = [p for p in found if p not in packed]
    if missing:
        sys.exit(f"pack-files: no {', '.join(missing)} in {pack_dir}")
    with open(os.path.join(pack_dir, atlas), encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if len(words) >= 2 and words[0] == "page":
                page = f"res/spine/{words[1]}"
                if page not in packed:
                    sys.exit(f"pack-files: {atlas} names {words[1]}, which is not in {pack_dir}")
                found.append(page)
    return found


def named_files(pack_dir, path, packed):
    """A file, or every file of a folder."""
    path = path.strip("/")
    found = [p for p in packed if p == path or p.startswith(path + "/")]
    if not found:
        sys.exit(f"pack-files: nothing at {path} in {pack_dir}")
    return found


def part_bytes(pack_dir, paths, levels=None):
    contents = []
    for path in paths:
        with open(os.path.join(pack_dir, path), "rb") as f:
            contents.append(f.read())
    index = {"files": [[p, len(c)] for p, c in zip(paths, contents)]}
    if levels is not None:
        index["levels"] = levels
    index = json.dumps(index, ensure_ascii=True, separators=(",", ":"))
    return index.encode("ascii") + b"\n" + b"".join(contents)


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("pack_dir")
    parser.add_argument("first_out")
    parser.add_argument("later_out")
    parser.add_argument("--level", action="append", default=[], metavar="NAME")
    parser.add_argument("--skeleton", action="append", default=[], metavar="NAME")
    parser.add_argument("--file", action="append", default=[], metavar="PATH")
    args = parser.parse_args()

    paths = run_time_files(args.pack_dir)
    if not paths:
        sys.exit(f"pack-files: no files below {os.path.join(args.pack_dir, 'res')}")
    packed = set(paths)
    launch = set()
    for level in args.level:
        launch.update(scene_files(args.pack_dir, level, packed))
    for name in args.skeleton:
        launch.update(skeleton_files(args.pack_dir, name, packed))
    for path in args.file:
        launch.update(named_files(args.pack_dir, path, packed))
    first = [p for p in paths if p in launch]
    later = [p for p in paths if p not in launch]
    write_if_changed(args.first_out, part_bytes(args.pack_dir, first, args.level))
    write_if_changed(args.later_out, part_bytes(args.pack_dir, later))


if __name__ == "__main__":
    main()
