"""The mouth track of a voice line: how open the speaker's mouth is, 30 times a second, from the line's
loudness envelope (the character's mouth moves while its own line plays).

    mouth 1 30
    0.00 0.00 0.41 0.86 0.93 0.55 ... 0.00

First line: the format, its version and the values per second; second line: one openness in 0..1 with two
decimals per 1/30 s of the line, from its first frame to its last."""

import math

import loudness
import packlib

FRAMES_PER_SECOND = 30
SILENCE_DB = -30.0  # a frame this far under the line's loudest frame is a closed mouth
SMOOTHING = (0.25, 0.5, 0.25)  # a short symmetric smoothing of the frames' levels, so the jaw does not chatter


def _samples(path, source):
    samples = loudness.mono_floats(path, source)
    rate = int(float(packlib.run_tool(["soxi", "-r", path], source).strip()))
    return samples, rate


def openness(path, source):
    """The mouth's openness per 1/30 s of the sound file `path`."""
    samples, rate = _samples(path, source)
    frames = max(1, math.ceil(len(samples) * FRAMES_PER_SECOND / rate))
    levels = []
    for i in range(frames):
        chunk = samples[i * len(samples) // frames:(i + 1) * len(samples) // frames]
        power = math.fsum(x * x for x in chunk) / max(1, len(chunk))
        levels.append(10 * math.log10(power) if power > 1e-12 else -120.0)
    loudest = max(levels)
    # Open in proportion to how far above the silence threshold a frame is, on a decibel scale.
    raw = [max(0.0, (level - loudest - SILENCE_DB) / -SILENCE_DB) for level in levels]
    smooth = []
    for i in range(len(raw)):
        near = [raw[min(max(j, 0), len(raw) - 1)] for j in (i - 1, i, i + 1)]
        smooth.append(0.0 if raw[i] == 0.0 else sum(w * v for w, v in zip(SMOOTHING, near)))
    return [min(1.0, v) for v in smooth]


def write(path, values):
    with open(path, "w", encoding="ascii") as f:
        f.write(f"mouth 1 {FRAMES_PER_SECOND}\n")
        f.write(" ".join(f"{v:.2f}" for v in values) + "\n")
