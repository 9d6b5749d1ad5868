#!/usr/bin/env python3
"""Packs the resource pack's run-time files for the browser's page, in parts the page fetches itself and
writes below /pack in the browser's memory file system.

A part is one file: a line of JSON, {"files": [[PATH, SIZE], ...]} with PATH relative to the pack's root,
then the files' bytes one after another in that order. Only the pack's `res` folder is packed (the build's
stamps and locks beside it are not needed at run time). Each `--later DIR` (relative to the root) goes
into the second part instead of the first, so that the game can launch before those files are in.

A part is written only when its bytes change: its time stamp is the server's validator.

    pack-files.py PACK_DIR FIRST_OUT LATER_OUT [--later DIR]...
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


def part_bytes(pack_dir, paths):
    contents = []
    for path in paths:
        with open(os.path.join(pack_dir, path), "rb") as f:
            contents.append(f.read())
    index = json.dumps({"files": [[p, len(c)] for p, c in zip(paths, contents)]}, ensure_ascii=True,
                       separators=(",", ":"))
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
    parser.add_argument("--later", action="append", default=[], metavar="DIR")
    args = parser.parse_args()

    paths = run_time_files(args.pack_dir)
    if not paths:
        sys.exit(f"pack-files: no files below {os.path.join(args.pack_dir, 'res')}")
    later_dirs = [d.strip("/") + "/" for d in args.later]
    missing = [d for d in later_dirs if not any(p.startswith(d) for p in paths)]
    if missing:
        sys.exit(f"pack-files: nothing in {', '.join(missing)} of {args.pack_dir}")
    later = [p for p in paths if any(p.startswith(d) for d in later_dirs)]
    later_set = set(later)
    first = [p for p in paths if p not in later_set]
    write_if_changed(args.first_out, part_bytes(args.pack_dir, first))
    write_if_changed(args.later_out, part_bytes(args.pack_dir, later))


if __name__ == "__main__":
    main()
