#!/usr/bin/python3
"""Generating the whole resource pack from a clean tree, as a ratio to its tool jobs run side by side.

Every stage runs as the build runs it (one after the other under the pack lock) into a fresh pack
folder, with each external tool behind a shim that records how long the tool itself ran. The baseline
is what those same tool jobs need with nothing else around them on this machine's cores: the larger of
their total time spread over the cores and the longest single job. Prints
    pack-build: RATIO x tool jobs side by side (goal <= 1.2)
    pack-build-clean: SECONDS s (goal <= 120)"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

ROOT = "@PROJECT_SOURCE_DIR@"
STAGES = ["tools/skeletons/build.py", "tools/audio/build.py", "tools/scenes/build_scenes.py"]
TOOLS = ["rsvg-convert", "espeak-ng", "fluidsynth", "abc2midi", "oggenc", "sox", "cjpeg", "pngtopnm"]
SHIM = """#!/bin/bash
# Times the tool itself with bash's clock (no extra processes), so that the shim costs next to nothing.
s=$EPOCHREALTIME
"{real}" "$@"
rc=$?
e=$EPOCHREALTIME
case "$1" in --version|-ver|-version) ;; *) echo "{name} $s $e" >> "{log}" ;; esac
exit $rc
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
        for stage in STAGES:
            script = os.path.join(ROOT, stage)
            if not os.path.exists(script):
                continue
            out = subprocess.run(["/usr/bin/python3", script, "--pack", pack], cwd=ROOT, env=env,
                                 capture_output=True, text=True)
            if out.returncode != 0:
                print(f"pack-build: failed ({stage}: {out.stderr.strip()})")
                return 1
        total = time.monotonic() - start
        jobs = []
        with open(log) as f:
            for line in f:
                _, s, e = line.split()
                jobs.append(float(e.replace(',', '.')) - float(s.replace(',', '.')))
    if not jobs:
        print("pack-build: failed (no tool ran)")
        return 1
    cores = os.cpu_count() or 1
    baseline = max(sum(jobs) / cores, max(jobs))
    print(f"pack-build: {total / baseline:.4g} x tool jobs side by side (goal <= 1.2)")
    print(f"pack-build-clean: {total:.4g} s (goal <= 120)")
    print(f"pack-build-tools: {len(jobs)} jobs, {sum(jobs):.4g} s of tool time on {cores} cores (no goal)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
