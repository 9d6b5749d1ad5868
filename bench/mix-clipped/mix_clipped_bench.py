#!/usr/bin/python3
"""Samples at full scale in the mixed audio of the seven programmes played through headless in both
languages (the game's own capture, 16-bit): what a child would hear as clipping. Prints
    mix-clipped: SAMPLES samples (goal <= 0)
    mix-peak: DB dBFS (no goal)   the loudest sample of all the runs"""

import array
import math
import os
import sys
import wave

sys.dont_write_bytecode = True  # nothing cached beside the benchmarks
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
import programme_runs  # noqa: E402

FULL_SCALE = (32767, -32768)


def samples(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise RuntimeError(f"{path}: not 16-bit audio")
        data = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        data.byteswap()
    return data


def main():
    try:
        with programme_runs.temporary_folder() as tmp:
            clipped, peak = 0, 0
            for run in programme_runs.play_all(tmp):
                data = samples(run.wav)
                count = sum(data.count(v) for v in FULL_SCALE)
                if os.environ.get("BENCH_VERBOSE"):
                    print(f"  {run.level} {run.lang}: {count}", file=sys.stderr)
                clipped += count
                peak = max(peak, max(data), -min(data))
    except RuntimeError as e:
        print(f"mix-clipped: failed ({e})")
        return 1
    print(f"mix-clipped: {clipped} samples (goal <= 0)")
    print(f"mix-peak: {20 * math.log10(max(peak, 1) / 32768):.2f} dBFS (no goal)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
