#!/usr/bin/python3
"""Generating the whole resource pack from a clean tree, as a ratio to its tool jobs run side by side.

Every stage runs as the build runs it (all at once, as ninja starts them) into a fresh pack folder, with
each external tool behind a shim that records the processor time the tool itself used. The baseline is
what those same tool jobs need with nothing else around them on this machine's cores: the larger of
their total processor time spread over the cores and the longest single job. Prints
    pack-build: RATIO x tool jobs side by side (goal <= 1.2)
    pack-build-clean: SECONDS s (goal <= 120)
Then it changes the English text of one voice line in a copy of the sources and builds again:
    pack-rebuild-one-line: JOBS jobs redone (goal <= 1)"""

import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

ROOT = "@PROJECT_SOURCE_DIR@"
# Each stage with its own arguments: the game's list of names from the release build's pack check.
NAMES = ["--names-from", "@PROJECT_BINARY_DIR@/tools/tovo_pack_check"]
STAGES = {"tools/skeletons/build.py": NAMES, "tools/audio/build.py": NAMES, "tools/scenes/build.py": []}
TOOLS = ["rsvg-convert", "festival", "fluidsynth", "abc2midi", "oggenc", "sox", "cjpeg", "pngtopnm"]
SHIM = """#!/bin/bash
# Records the processor time the tool itself spends (user + system, all its threads), which waiting for a
# free core does not inflate; the tool's own error output still goes to the caller.
case "$1" in --version|-ver|-version) exec "{real}" "$@" ;; esac
TIMEFORMAT="{name} %3U %3S"
{{ time "{real}" "$@" 2>&3 ; }} 3>&2 2>>"{log}"
"""


def main():
    with tempfile.TemporaryDirectory(prefix="bench-pack-") as tmp:
        shims, log, pack = os.path.join(tmp, "bin"), os.path.join(tmp, "tools.log"), os.path.join(tmp, "pack")
        os.makedirs(shims)
        open(log, "w").close()
        for name in TOOLS:
            real = shutil.which(name)
            if not real:
                continue
            path = os.path.join(shims, name)
            with open(path, "w") as f:
                f.write(SHIM.format(real=real, name=name, log=log))
            os.chmod(path, stat.S_IRWXU)
        env = dict(os.environ, PATH=shims + os.pathsep + os.environ.get("PATH", ""))
        start = time.monotonic()
        if build_all(pack, os.path.join(ROOT, "resources"), env) is None:
            return 1
        total = time.monotonic() - start
        jobs = []
        with open(log) as f:
            for line in f:
                # "TOOL USER SYSTEM"; the shell's own notes (a long-lived tool, such as the stage's festival
                # sessions, ended by its worker's exit) are not timings.
                fields = line.split()
                try:
                    jobs.append(float(fields[1].replace(",", ".")) + float(fields[2].replace(",", ".")))
                except (IndexError, ValueError):
                    continue
        redone = rebuild_after_one_line(tmp, pack, env)
    if not jobs:
        print("pack-build: failed (no tool ran)")
        return 1
    cores = os.cpu_count() or 1
    baseline = max(sum(jobs) / cores, max(jobs))
    print(f"pack-build: {total / baseline:.4g} x tool jobs side by side (goal <= 1.2)")
    print(f"pack-build-clean: {total:.4g} s (goal <= 120)")
    print(f"pack-build-tools: {len(jobs)} jobs, {sum(jobs):.4g} s of tool processor time on {cores} cores (no goal)")
    # Other work on the machine stretches the build's wall time but not the tools' processor time.
    print(f"pack-build-load: {os.getloadavg()[0]:.3g} load average during the run (no goal)")
    if redone is None:
        print("pack-rebuild-one-line: failed")
        return 1
    print(f"pack-rebuild-one-line: {redone} jobs redone (goal <= 1)")
    return 0


def build_all(pack, resources, env):
    """Runs every stage as the build does; answers the number of jobs they redid, None on a failure."""
    redone = 0
    running = [(stage, subprocess.Popen([sys.executable, os.path.join(ROOT, stage), "--pack", pack,
                                         "--resources", resources] + args, cwd=ROOT, env=env, text=True,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE))
               for stage, args in STAGES.items() if os.path.exists(os.path.join(ROOT, stage))]
    failed = False
    for stage, proc in running:
        out, err = proc.communicate()
        if proc.returncode != 0:
            print(f"pack-build: failed ({stage}: {err.strip()})")
            failed = True
        for m in re.finditer(r"^pack [\w-]+: (\d+) of \d+ rebuilt", out, re.M):
            redone += int(m.group(1))
    return None if failed else redone


def rebuild_after_one_line(tmp, pack, env):
    """Touches the English text of the first voice line in a copy of the sources and builds again."""
    resources = os.path.join(tmp, "resources")
    shutil.copytree(os.path.join(ROOT, "resources"), resources)
    phrases = os.path.join(resources, "voice", "phrases.txt")
    with open(phrases, encoding="utf-8") as f:
        lines = f.readlines()
    for i, line in enumerate(lines):
        if "|" in line and not line.lstrip().startswith("#"):
            lines[i] = line.rstrip("\n") + " Hooray!\n"
            break
    with open(phrases, "w", encoding="utf-8") as f:
        f.writelines(lines)
    return build_all(pack, resources, env)


if __name__ == "__main__":
    sys.exit(main())
