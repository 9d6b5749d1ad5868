#!/usr/bin/python3
"""The resource pack's size on disk: every file below PACK/res, in MB (10^6 bytes), the biggest parts
listed by folder. Prints "pack-size: MB MB (goal <= 60)". PACK is the first argument or build/pack."""

import os
import sys


def main():
    pack = sys.argv[1] if len(sys.argv) > 1 else "@TOVO_PACK_DIR@"
    res = os.path.join(pack, "res")
    if not os.path.isdir(res):
        print(f"pack-size: failed (no {res}; build tovo_pack first)")
        return 1
    total, by_folder = 0, {}
    for dirpath, _, files in os.walk(res):
        for name in files:
            size = os.path.getsize(os.path.join(dirpath, name))
            total += size
            top = os.path.relpath(dirpath, res).split(os.sep)[0]
            by_folder[top] = by_folder.get(top, 0) + size
    parts = ", ".join(f"{k} {v / 1e6:.1f}" for k, v in sorted(by_folder.items(), key=lambda kv: -kv[1])[:4])
    print(f"pack-size: {total / 1e6:.4g} MB (goal <= 60)")
    print(f"pack-size-parts: {parts} MB (no goal)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
