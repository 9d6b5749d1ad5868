#!/usr/bin/python3
"""The spread of the voice lines' integrated loudness (EBU R128, as the game plays them: mono) over every
line of the pack in both languages, measured with the audio stage's own meter on the encoded files. Prints
    voice-loudness-spread: LU LU (goal <= 2)
    voice-loudness: MIN..MAX LUFS (no goal)"""

import concurrent.futures
import glob
import os
import sys

sys.dont_write_bytecode = True  # nothing cached beside the benchmarks
sys.path[:0] = [os.path.join("@PROJECT_SOURCE_DIR@", "tools"), os.path.join("@PROJECT_SOURCE_DIR@", "tools", "audio")]
import loudness  # noqa: E402

PACK = "@TOVO_PACK_DIR@"


def measure(path):
    return loudness.integrated(path, path)


def main():
    lines = sorted(glob.glob(os.path.join(PACK, "res", "sounds", "ru", "*.ogg")) +
                   glob.glob(os.path.join(PACK, "res", "sounds", "en", "*.ogg")))
    if not lines:
        print(f"voice-loudness-spread: failed (no voice lines in {PACK}; build tovo_pack first)")
        return 1
    with concurrent.futures.ProcessPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        levels = list(pool.map(measure, lines))
    print(f"voice-loudness-spread: {max(levels) - min(levels):.2f} LU (goal <= 2)")
    print(f"voice-loudness: {min(levels):.2f}..{max(levels):.2f} LUFS over {len(levels)} lines (no goal)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
