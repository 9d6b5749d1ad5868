#!/usr/bin/python3
"""Seconds of voice over voice in the seven programmes played through headless in both languages: from
each run's trace, the times at which two or more voice lines (res/sounds/ru/..., res/sounds/en/...) sound
at once, each line from its start to its end. Prints
    voice-overlap: SECONDS s (goal <= 0)"""

import os
import sys

sys.dont_write_bytecode = True  # nothing cached beside the benchmarks
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
import programme_runs  # noqa: E402


def voice_intervals(run):
    """(start, end, name) of every voice line the run played."""
    starts, intervals = {}, []
    lines = run.trace_lines()
    last = lines[-1]["t"] if lines else 0.0
    for line in lines:
        kind = line.get("kind")
        if kind == "sound.play" and line.get("name", "").startswith(f"res/sounds/{run.lang}/"):
            starts[line["handle"]] = (line["t"], line["name"])
        elif kind in ("sound.end", "sound.stop") and line.get("handle") in starts:
            t, name = starts.pop(line["handle"])
            intervals.append((t, line["t"], name))
    intervals += [(t, last, name) for t, name in starts.values()]
    return intervals


def overlap_seconds(intervals):
    """The time during which at least two of the intervals are open."""
    edges = sorted([(s, 1) for s, _, _ in intervals] + [(e, -1) for _, e, _ in intervals], key=lambda x: (x[0], x[1]))
    total, open_count, since = 0.0, 0, 0.0
    for t, step in edges:
        if open_count >= 2:
            total += t - since
        open_count += step
        since = t
    return total


def main():
    try:
        with programme_runs.temporary_folder() as tmp:
            total = 0.0
            for run in programme_runs.play_all(tmp):
                seconds = overlap_seconds(voice_intervals(run))
                if os.environ.get("BENCH_VERBOSE"):
                    print(f"  {run.level} {run.lang}: {seconds:.2f} s", file=sys.stderr)
                total += seconds
    except RuntimeError as e:
        print(f"voice-overlap: failed ({e})")
        return 1
    print(f"voice-overlap: {total:.2f} s (goal <= 0)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
