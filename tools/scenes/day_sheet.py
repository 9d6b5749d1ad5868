#!/usr/bin/python3
"""A contact sheet of every weekday scene: one row per day, its character idle and then in each exercise
of its programme caught in the middle of a loop, with the in-game menu above, as the game draws them.

    tools/scenes/day_sheet.py --shot build/release/tools/scenes/tovo_scene_shot --pack build/pack \\
        --out out/day-sheets [--height 1138] [--width 200]

Writes OUT/contact-sheet-HEIGHT.png (and keeps each frame as OUT/HEIGHT/DAY/ANIMATION.png). HEIGHT is the
visible height of the 640-wide design area: 854 (3:4), 1138 (9:16), 1387 (9:19.5).
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def frames_of_day(day, programme, animations_dir):
    """(animation name, seconds into it) for the idle and every exercise of the day's skeleton."""
    skeleton = day["level"][3:]  # "sc-01-cat" -> "01-cat"
    frames = []
    for name, entry in programme["characters"][skeleton].items():
        motion = entry if isinstance(entry, str) else entry["motion"]
        rest = isinstance(entry, dict) and entry.get("rest")
        duration = load(os.path.join(animations_dir, motion + ".json"))["duration"]
        frames.append((name, 0.0 if rest else round(duration / 2, 3)))
    return skeleton, frames


def run(cmd):
    result = subprocess.run(cmd, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"day-sheet: {' '.join(cmd[:2])} failed: {result.stderr.strip().splitlines()[-1:]}")
    return result.stdout


def pipe(cmds, out_path):
    """Runs a netpbm pipeline into out_path."""
    with open(out_path, "wb") as out:
        procs, stdin = [], None
        for i, cmd in enumerate(cmds):
            p = subprocess.Popen(cmd, stdin=stdin, stdout=out if i == len(cmds) - 1 else subprocess.PIPE,
                                 stderr=subprocess.DEVNULL)
            if stdin:
                stdin.close()
            stdin = p.stdout
            procs.append(p)
        if any(p.wait() != 0 for p in procs):
            sys.exit(f"day-sheet: {cmds[0][0]} pipeline failed")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--shot", required=True, help="the tovo_scene_shot tool")
    ap.add_argument("--pack", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--height", type=int, default=1138)
    ap.add_argument("--width", type=int, default=200, help="width of each frame on the sheet")
    args = ap.parse_args()
    for tool in ("pngtopnm", "pnmscale", "pnmcat", "pbmtext", "pnmtopng"):
        if shutil.which(tool) is None:
            sys.exit(f"day-sheet: {tool} not installed (run scripts/setup: netpbm)")

    days = load(os.path.join(ROOT, "resources", "scenes", "days.json"))["days"]
    programme = load(os.path.join(ROOT, "resources", "animations", "programme.json"))
    frames_dir = os.path.join(args.out, str(args.height))
    os.makedirs(frames_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix="day-sheet-")
    try:
        rows = []
        for day in days:
            skeleton, frames = frames_of_day(day, programme, os.path.join(ROOT, "resources", "animations"))
            cells = []
            for name, seconds in frames:
                shot_dir = os.path.join(frames_dir, day["day"])
                os.makedirs(shot_dir, exist_ok=True)
                at = f"@{seconds}" if seconds > 0 else ""
                png = run([args.shot, "--pack", args.pack, "--size", f"640x{args.height}", "--out", work,
                           f"{day['level']}.csb:{skeleton}/{name}{at}+ScIngameMenuNode.csb"]).strip()
                frame = os.path.join(shot_dir, name + ".png")
                shutil.move(png, frame)
                cell = os.path.join(work, f"cell-{len(cells):02d}.pnm")
                picture, caption = cell + ".pic", cell + ".cap"
                pipe([["pngtopnm", frame], ["pnmscale", "-width", str(args.width)]], picture)
                pipe([["pbmtext", "-builtin", "fixed", name]], caption)
                pipe([["pnmcat", "-tb", "-white", picture, caption]], cell)
                cells.append(cell)
            row = os.path.join(work, f"row-{len(rows)}.pnm")
            pipe([["pnmcat", "-lr", "-jtop", "-white"] + cells], row)
            rows.append(row)
        sheet = os.path.join(args.out, f"contact-sheet-{args.height}.png")
        pipe([["pnmcat", "-tb", "-jleft", "-white"] + rows, ["pnmtopng"]], sheet)
        print(sheet)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
