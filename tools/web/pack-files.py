#!/usr/bin/env python3
"""Packs the resource pack's run-time files for the browser's page, in parts the page fetches itself and
writes below /pack in the browser's memory file system.

A part is one file: a line of JSON, {"files": [[PATH, SIZE], ...], "levels": [NAME, ...], "pictures":
{NAME: [PATH, ...], ...}} with PATH relative to the pack's root, then the files' bytes one after another in
that order (only the first part has "levels" and "pictures"). Only the pack's `res`
folder is packed (the build's stamps and locks beside it are not needed at run time).

The first part holds what the named levels open until their first frame, so that the game can launch
before the rest is in; every other file goes into the second part. A `--level NAME` brings its scene
(res/NAME.csb) and every pack file the scene names; a `--skeleton [LEVEL:]NAME` its skeleton, atlas and
the atlas's pages (res/spine/), opened by that level's code; a `--file PATH` (relative to the root; a
folder for all of its files) what the game's code opens by name. The first part's "levels" are the level
names: the page starts any other level only once every part is in. Its "pictures" are, for each level, the
pictures its scene names and its skeletons' pages, the most pixels first: the host decodes them ahead of
the level's build, the longest decodes first.

A part is written only when its bytes change: its time stamp is the server's validator.

    pack-files.py PACK_DIR FIRST_OUT LATER_OUT [--level NAME]... [--skeleton [LEVEL:]NAME]... [--file PATH]...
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


PICTURE_ENDINGS = (".png", ".jpg", ".jpeg")


def pixel_count(path):
    """Width times height from a PNG's header or a JPEG's frame marker; 0 when neither is found."""
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"\x89PNG\r\n\x1a\n") and len(data) >= 24:
        return int.from_bytes(data[16:20], "big") * int.from_bytes(data[20:24], "big")
    at = 2
    while data.startswith(b"\xff\xd8") and at + 9 <= len(data) and data[at] == 0xFF:
        marker = data[at + 1]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):  # a start of frame
            return int.from_bytes(data[at + 5:at + 7], "big") * int.from_bytes(data[at + 7:at + 9], "big")
        at += 2 + int.from_bytes(data[at + 2:at + 4], "big")
    return 0


def pictures_by_size(pack_dir, paths):
    """The pictures among `paths`, the most pixels first (then by path): the longest decodes first."""
    pictures = {p for p in paths if p.lower().endswith(PICTURE_ENDINGS)}
    return sorted(pictures, key=lambda p: (-pixel_count(os.path.join(pack_dir, p)), p))


def part_bytes(pack_dir, paths, levels=None, pictures=None):
    contents = []
    for path in paths:
        with open(os.path.join(pack_dir, path), "rb") as f:
            contents.append(f.read())
    index = {"files": [[p, len(c)] for p, c in zip(paths, contents)]}
    if levels is not None:
        index["levels"] = levels
    if pictures is not None:
        index["pictures"] = pictures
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
    parser.add_argument("--skeleton", action="append", default=[], metavar="[LEVEL:]NAME")
    parser.add_argument("--file", action="append", default=[], metavar="PATH")
    args = parser.parse_args()

    paths = run_time_files(args.pack_dir)
    if not paths:
        sys.exit(f"pack-files: no files below {os.path.join(args.pack_dir, 'res')}")
    packed = set(paths)
    launch = set()
    level_files = {}
    for level in args.level:
        level_files[level] = scene_files(args.pack_dir, level, packed)
        launch.update(level_files[level])
    for flag in args.skeleton:
        level, _, name = flag.rpartition(":")
        if level and level not in level_files:
            sys.exit(f"pack-files: --skeleton {flag} names a level that no --level gives")
        found = skeleton_files(args.pack_dir, name, packed)
        launch.update(found)
        if level:
            level_files[level] += found
    for path in args.file:
        launch.update(named_files(args.pack_dir, path, packed))
    first = [p for p in paths if p in launch]
    later = [p for p in paths if p not in launch]
    pictures = {level: pictures_by_size(args.pack_dir, found) for level, found in level_files.items()}
    write_if_changed(args.first_out, part_bytes(args.pack_dir, first, args.level, pictures))
    write_if_changed(args.later_out, part_bytes(args.pack_dir, later))


if __name__ == "__main__":
    main()
