#!/usr/bin/python3
"""The tunes' notes dealt out over side-by-side renders: every note goes to one part with its release, the
rest of the file to each part, a key and the percussion channel stay whole; and a tune rendered in two
parts and mixed at unit gain is the tune rendered whole."""

import argparse
import os
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def _midi_of(tune, folder):
    path = os.path.join(folder, os.path.basename(tune)[:-4] + ".mid")
    subprocess.run(["abc2midi", tune, "-o", path], check=True, capture_output=True)
    with open(path, "rb") as f:
        return f.read()


def _notes_and_rest(data):
    """Per part file: its note events as (track, tick, status, payload) and everything else."""
    notes, rest = [], []
    for track, (kind, chunk) in enumerate(c for c in midi._chunks(data) if c[0] == b"MTrk"):
        for tick, status, payload in midi._events(chunk):
            (notes if midi._note(status, payload) else rest).append((track, tick, status, payload))
    return notes, rest


class SplitTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="pack-split-test-")
        folder = os.path.join(ARGS.source, "resources", "music")
        self.tunes = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".abc"))

    def tearDown(self):
        self.tmp.cleanup()

    def test_every_note_goes_to_one_part_and_the_rest_to_each(self):
        for tune in self.tunes:
            with self.subTest(tune=os.path.basename(tune)):
                whole = _midi_of(tune, self.tmp.name)
                notes, rest = _notes_and_rest(whole)
                parts = [_notes_and_rest(p) for p in midi.split_notes(whole, 2)]
                self.assertEqual(sorted(n for p, _ in parts for n in p), sorted(notes))
                for _, part_rest in parts:
                    self.assertEqual(part_rest, rest)
                for i, (part_notes, _) in enumerate(parts):
                    keys = {(s & 0x0F, payload[0]) for _, _, s, payload in part_notes}
                    other = {(s & 0x0F, payload[0]) for _, _, s, payload in parts[1 - i][0]}
                    self.assertFalse(keys & other, "a key is split between the parts")
                    if i == 1:
                        self.assertFalse({k for k in keys if k[0] == 9}, "percussion outside the first part")
                self.assertTrue(all(p for p, _ in parts), "a part without notes")
                self.assertEqual(midi.split_notes(whole, 1)[0], whole)

    def test_two_parts_mixed_sound_as_the_whole(self):
        tune = next(t for t in self.tunes if t.endswith("monday_theme.abc"))
        whole = _midi_of(tune, self.tmp.name)
        files = {"whole": whole}
        files.update({f"part-{i}": data for i, data in enumerate(midi.split_notes(whole, 2))})
        wavs = {}
        for name, data in files.items():
            mid, wav = (os.path.join(self.tmp.name, name + ext) for ext in (".mid", ".wav"))
            with open(mid, "wb") as f:
                f.write(data)
            subprocess.run(["fluidsynth", "-n", "-i", "-q", "-O", "float", "-r", "44100", "-F", wav,
                            music.SOUND_FONT, mid], check=True, capture_output=True)
            wavs[name] = wav
        # The whole minus the two parts: what remains is far below anything heard.
        out = subprocess.run(["sox", "-m", "-v", "1", wavs["whole"], "-v", "-1", wavs["part-0"], "-v", "-1",
                              wavs["part-1"], "-n", "stat"], capture_output=True, text=True, check=True)
        stats = {" ".join(k.split()): v for k, _, v in (l.partition(":") for l in out.stderr.splitlines())}
        whole_peak = subprocess.run(["sox", wavs["whole"], "-n", "stat"], capture_output=True, text=True)
        peak = float(next(l for l in whole_peak.stderr.splitlines() if l.startswith("Maximum amplitude")).split(":")[1])
        self.assertGreater(peak, 0.05)
        self.assertLess(float(stats["RMS amplitude"]), peak * 1e-3)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    ARGS, rest = parser.parse_known_args()
    sys.path.insert(0, os.path.join(ARGS.source, "tools"))
    sys.path.insert(0, os.path.join(ARGS.source, "tools", "audio"))
    import midi  # noqa: E402
    import music  # noqa: E402
    unittest.main(argv=[sys.argv[0]] + rest)
