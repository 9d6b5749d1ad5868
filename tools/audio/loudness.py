"""Integrated loudness (ITU-R BS.1770 / EBU R128) of a sound file, in LUFS, and the gain that brings a file to
a given loudness.

The K-weighting filters run in sox (its biquad effect, with the standard's coefficients computed for the
file's rate); the 400-ms blocks, their 75 % overlap and the two gates (absolute at -70 LUFS, relative
10 LU under the ungated mean) are done here. A file is measured as the game hears it: mono (a stereo file's
sides averaged, as the sound kit does)."""

import array
import math
import subprocess
import sys

import packlib

# The game's levels, one place for all: every voice line at VOICE_LUFS; the theme tunes a fixed distance
# under it, so the instructor is always understood; no effect louder than the voice. With these the voice
# alone stays under the sound kit's limiter knee (-6 dBFS) but for a few syllables that graze it.
VOICE_LUFS = -21.0
MUSIC_UNDER_VOICE_LU = 12.0
EFFECTS_UNDER_VOICE_LU = 3.0

ABSOLUTE_GATE = -70.0
RELATIVE_GATE = -10.0
BLOCK_SECONDS = 0.4
STEP_SECONDS = 0.1


def _k_weighting(rate):
    """The two biquads of the K-weighting at `rate` (the standard's analogue prototypes, as sox arguments)."""
    # Stage 1: the head's high shelf, +4 dB above about 1.7 kHz.
    k = math.tan(math.pi * 1681.974450955533 / rate)
    q = 0.7071752369554196
    vh = 10 ** (3.999843853973347 / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = [(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    # Stage 2: the RLB high pass at about 38 Hz.
    k = math.tan(math.pi * 38.13547087602444 / rate)
    q = 0.5003270373238773
    a0 = 1 + k / q + k * k
    highpass = [1.0, -2.0, 1.0, 1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    return ["biquad"] + [f"{c:.12g}" for c in shelf] + ["biquad"] + [f"{c:.12g}" for c in highpass]


def _weighted_samples(path, source):
    """The K-weighted mono samples of `path` as floats, and their rate."""
    rate = int(float(packlib.run_tool(["soxi", "-r", path], source).strip()))
    channels = int(packlib.run_tool(["soxi", "-c", path], source).strip())
    mono = ["remix", "-"] if channels > 1 else []  # "-": the sides averaged
    return mono_floats(path, source, mono + _k_weighting(rate)), rate


def mono_floats(path, source, effects=()):
    """The samples of `path` as mono floats, after the sox `effects`."""
    out = subprocess.run(["sox", "-V1", path, "-t", "f32", "-c", "1", "-"] + list(effects), capture_output=True)
    if out.returncode != 0:
        lines = out.stderr.decode(errors="replace").strip().splitlines()
        raise packlib.PackError(source, f"sox failed: {lines[-1] if lines else out.returncode}")
    samples = array.array("f")
    samples.frombytes(out.stdout[:len(out.stdout) // 4 * 4])
    if sys.byteorder == "big":
        samples.byteswap()
    return samples


def integrated(path, source):
    """The integrated loudness of `path` in LUFS (-inf for silence). A file shorter than one block is one
    block of its own length."""
    samples, rate = _weighted_samples(path, source)
    step = max(1, round(STEP_SECONDS * rate))
    # Mean squares of the 100-ms steps; a block is four steps in a row.
    steps = [math.fsum(x * x for x in samples[i:i + step]) for i in range(0, len(samples), step)]
    per_block = round(BLOCK_SECONDS / STEP_SECONDS)
    if len(samples) < per_block * step:
        blocks = [math.fsum(steps) / max(1, len(samples))]
    else:
        blocks = [math.fsum(steps[i:i + per_block]) / (per_block * step)
                  for i in range(0, len(steps) - per_block + 1) if (i + per_block) * step <= len(samples)]

    def loudness(z):
        return -0.691 + 10 * math.log10(z) if z > 0 else -math.inf

    gated = [z for z in blocks if loudness(z) > ABSOLUTE_GATE]
    if not gated:
        return -math.inf
    relative = loudness(math.fsum(gated) / len(gated)) + RELATIVE_GATE
    gated = [z for z in gated if loudness(z) > relative]
    return loudness(math.fsum(gated) / len(gated))


def peak_db(path, source):
    """The file's sample peak in dBFS."""
    out = subprocess.run(["sox", path, "-n", "stats"], capture_output=True, text=True)
    for line in out.stderr.splitlines():
        if line.startswith("Pk lev dB"):
            return float(line.split()[-1])
    raise packlib.PackError(source, "sox stats gave no peak")
