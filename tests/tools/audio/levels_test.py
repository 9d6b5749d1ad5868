#!/usr/bin/python3
"""The loudness meter of the audio stage on reference signals (the EBU's sine equivalence, the K-weighting's
shelf and high pass, the gates, a stereo file as the game hears it), and the built pack measured with it:
every voice line at the voice's loudness, every tune its fixed distance under, no effect louder than the
voice, and every line's mouth track as long as the line, closed where it is silent."""

import argparse
import concurrent.futures
import glob
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
sys.path[:0] = [os.path.join(ROOT, "tools"), os.path.join(ROOT, "tools", "audio")]

import loudness  # noqa: E402

PACK = None


def synth(path, rate, channels, *effects):
    """A sound made by sox from nothing; ":" in `effects` starts a second part, played after the first."""
    parts = " ".join(effects).split(" : ")
    files = [f"{path}.{i}.wav" for i in range(len(parts))]
    for part, name in zip(parts, files):
        subprocess.run(["sox", "-n", "-r", str(rate), "-c", str(channels), "-b", "16", name] + part.split(), check=True)
    subprocess.run(["sox"] + files + [path], check=True)


def measure(path):
    return loudness.integrated(path, path)


class MeterTest(unittest.TestCase):
    def test_reference_signals(self):
        cases = [
            # (what, rate, channels, sox effects, LUFS, tolerance)
            ("1 kHz at -20 dBFS reads -23 LUFS (EBU Tech 3341)", 48000, 1, ["synth", "5", "sine", "1000", "vol", "0.1"],
             -23.0, 0.05),
            ("the same at the voice lines' rate", 22050, 1, ["synth", "5", "sine", "1000", "vol", "0.1"], -23.0, 0.1),
            ("10 kHz: the head's shelf adds about 3.3 dB", 44100, 1, ["synth", "5", "sine", "10000", "vol", "0.1"],
             -19.7, 0.15),
            ("100 Hz: the high pass takes about 1.2 dB", 44100, 1, ["synth", "5", "sine", "100", "vol", "0.1"],
             -24.85, 0.15),
            ("stereo, equal sides: heard as mono", 44100, 2, ["synth", "5", "sine", "1000", "vol", "0.1"], -23.0, 0.05),
            ("stereo, one side silent: the sides averaged", 44100, 2,
             ["synth", "5", "sine", "1000", "vol", "0.1", "remix", "1", "0"], -29.02, 0.05),
            # 97 blocks inside the tone, 2 x 3 over its edges (3/4, 1/2, 1/4 full): -23 + 10 log(100 / 103).
            ("silence around the tone is gated out, its edges are not", 44100, 1,
             ["synth", "10", "sine", "1000", "vol", "0.1", "pad", "3", "3"], -23.13, 0.03),
            ("a tail 20 dB down is under the relative gate", 44100, 1,
             ["synth", "10", "sine", "1000", "vol", "0.1", ":", "synth", "10", "sine", "1000", "vol", "0.01"], -23.07,
             0.05),
            ("shorter than one block", 44100, 1, ["synth", "0.2", "sine", "1000", "vol", "0.1"], -23.0, 0.1),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            for i, (what, rate, channels, effects, expected, tolerance) in enumerate(cases):
                with self.subTest(what):
                    path = os.path.join(tmp, f"{i}.wav")
                    synth(path, rate, channels, *effects)
                    self.assertAlmostEqual(measure(path), expected, delta=tolerance)

    def test_silence_has_no_loudness(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "silence.wav")
            synth(path, 22050, 1, "trim", "0", "2")
            self.assertEqual(measure(path), float("-inf"))


def _measure_all(paths):
    with concurrent.futures.ProcessPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        return dict(zip(paths, pool.map(measure, paths)))


@unittest.skipUnless(PACK or "--pack" in sys.argv, "no pack given")
class PackLevelsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        res = os.path.join(PACK, "res")
        cls.voices = sorted(glob.glob(os.path.join(res, "sounds", "ru", "*.ogg")) +
                            glob.glob(os.path.join(res, "sounds", "en", "*.ogg")))
        cls.themes = sorted(glob.glob(os.path.join(res, "music", "*.ogg")))
        cls.effects = sorted(glob.glob(os.path.join(res, "sounds", "*.ogg")) +
                             glob.glob(os.path.join(res, "sounds", "other", "*.ogg")))
        cls.levels = _measure_all(cls.voices + cls.themes + cls.effects)

    def test_every_voice_line_at_one_loudness(self):
        self.assertGreater(len(self.voices), 400)
        spread = [self.levels[p] for p in self.voices]
        for path in self.voices:
            with self.subTest(os.path.relpath(path, PACK)):
                self.assertAlmostEqual(self.levels[path], loudness.VOICE_LUFS, delta=0.75)
        self.assertLessEqual(max(spread) - min(spread), 1.5)

    def test_the_tunes_sit_under_the_voice_and_no_effect_is_louder_than_it(self):
        self.assertEqual(len(self.themes), 7)
        for path in self.themes:
            with self.subTest(os.path.basename(path)):
                self.assertAlmostEqual(self.levels[path], loudness.VOICE_LUFS - loudness.MUSIC_UNDER_VOICE_LU, delta=0.5)
        self.assertGreaterEqual(len(self.effects), 12)
        for path in self.effects:
            with self.subTest(os.path.relpath(path, PACK)):
                self.assertLessEqual(self.levels[path], loudness.VOICE_LUFS - loudness.EFFECTS_UNDER_VOICE_LU + 1.0)

    def test_every_voice_line_has_a_mouth_track_as_long_as_itself(self):
        for path in self.voices:
            with self.subTest(os.path.relpath(path, PACK)):
                with open(path[:-len(".ogg")] + ".mouth", encoding="ascii") as f:
                    head, values = f.read().splitlines()
                self.assertEqual(head, "mouth 1 30")
                samples, rate = (int(subprocess.run(["soxi", flag, path], capture_output=True, text=True).stdout)
                                 for flag in ("-s", "-r"))
                opens = [float(v) for v in values.split()]
                self.assertEqual(len(opens), -(-samples * 30 // rate))
                self.assertTrue(all(0.0 <= v <= 1.0 and len(t) == 4 for v, t in zip(opens, values.split())))
                self.assertEqual((opens[0], opens[-1]), (0.0, 0.0), "closed in the breath before and after")
                self.assertGreater(max(opens), 0.5, "it opens while the line speaks")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--pack")
    args, rest = parser.parse_known_args()
    PACK = os.path.abspath(args.pack) if args.pack else None
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
