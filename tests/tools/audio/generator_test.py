#!/usr/bin/python3
"""The audio generator over a copy of the built pack and of the sources: bad input stops it with one line
naming the file and leaves the pack as it was; a changed phrase re-speaks that phrase only."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def _tree(root):
    """Every file below `root` with its size and modification time."""
    out = {}
    for folder, _, files in os.walk(root):
        for f in files:
            path = os.path.join(folder, f)
            st = os.stat(path)
            out[os.path.relpath(path, root)] = (st.st_size, st.st_mtime_ns)
    return out


class AudioGeneratorTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="pack-audio-test-")
        self.resources = os.path.join(self.tmp, "resources")
        self.pack = os.path.join(self.tmp, "pack")
        for part in ("voice", "music", "sfx"):
            shutil.copytree(os.path.join(ARGS.source, "resources", part), os.path.join(self.resources, part))
        real = os.path.abspath(ARGS.pack)
        if not os.path.isdir(os.path.join(real, ".stamps", "audio")):
            self.fail(f"{real} holds no audio stage: build the target tovo_pack_audio first")
        for part in ("res/sounds", "res/music", ".stamps/audio"):
            shutil.copytree(os.path.join(real, part), os.path.join(self.pack, part), copy_function=shutil.copy2)
        self.before = _tree(os.path.join(self.pack, "res"))

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def generate(self, env=None):
        return subprocess.run([sys.executable, os.path.join(ARGS.source, "tools", "audio", "build.py"),
                               "--pack", self.pack, "--resources", self.resources, "--names-from", ARGS.names],
                              capture_output=True, text=True, env=env)

    def edit(self, relative, old, new):
        path = os.path.join(self.resources, relative)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(old, text)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new, 1))

    def assertRefused(self, run, *fragments):
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        lines = run.stderr.strip().splitlines()
        self.assertEqual(len(lines), 1, run.stderr)
        for fragment in fragments:
            self.assertIn(fragment, lines[0])
        self.assertEqual(_tree(os.path.join(self.pack, "res")), self.before, "the pack was touched")
        self.assertFalse(os.path.exists(os.path.join(self.pack, ".staging", "audio")))

    def test_bad_sources_stop_the_stage_with_one_line_and_leave_the_pack(self):
        phrases, tune, recipes = "voice/phrases.txt", "music/friday_theme.abc", "sfx/effects.txt"
        cases = [
            ("phrase without English", phrases, "Раз! | One!", "Раз! |", ["phrases.txt:", "no English text"]),
            ("phrase without Russian", phrases, "| Раз! | One!", "|  | One!", ["phrases.txt:", "no Russian text"]),
            ("row with a missing field", phrases, "p-1 | ", "p-1 ", ["phrases.txt:", "found 2 field(s)"]),
            ("name given twice", phrases, "p-2 |", "p-1 |", ["phrases.txt:", "p-1 is given twice"]),
            ("line the game plays missing", phrases, "sr-12 |", "sr-99 |", ["phrases.txt", "no phrase for sr-12"]),
            ("tune ending inside a bar", tune, '"E7" g2 f2 e2 d2 |', '"E7" g2 f2 e2 |',
             ["friday_theme.abc", "must end on a bar line"]),
            ("tune too short", tune, "Q:1/4=116", "Q:1/4=240", ["friday_theme.abc", "lasts 16.0 s"]),
            ("recipe line that is no note", recipes, "0     synth 0.07 sine 820", "soon synth 0.07 sine 820",
             ["effects.txt:", "expected SECONDS"]),
            ("recipe sox refuses", recipes, "synth 0.09 sine 380:1250", "synth 0.09 whistle 380",
             ["effects.txt:", "sox failed"]),
            ("effect the game plays missing", recipes, "[logo]", "[logo-old]", ["effects.txt", "effect logo"]),
        ]
        originals = {}
        for what, relative, old, new, fragments in cases:
            with self.subTest(what):
                path = os.path.join(self.resources, relative)
                if path not in originals:
                    with open(path, encoding="utf-8") as f:
                        originals[path] = f.read()
                self.edit(relative, old, new)
                self.assertRefused(self.generate(), *fragments)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(originals[path])

    def test_a_missing_tool_stops_the_stage_with_one_line(self):
        bin_dir = os.path.join(self.tmp, "bin")
        os.makedirs(bin_dir)
        for tool in ("abc2midi", "fluidsynth", "sox", "soxi", "oggenc"):
            os.symlink(shutil.which(tool), os.path.join(bin_dir, tool))
        self.assertRefused(self.generate(env=dict(os.environ, PATH=bin_dir)), "festival", "not installed")

    def test_changing_one_phrase_respeaks_only_that_phrase(self):
        self.edit("voice/phrases.txt", "| Bravo!", "| Bravo, bravo!")
        run = self.generate()
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("pack audio: 1 of ", run.stdout)
        after = _tree(os.path.join(self.pack, "res"))
        changed = sorted(p for p in after if after[p] != self.before.get(p))
        # "Bravo!" is the English text of exactly one praise line: its sound and its mouth track.
        self.assertEqual(len(changed), 2, changed)
        self.assertRegex(changed[0], r"^sounds/en/[a-z]+-o-\d+\.mouth$")
        self.assertEqual(changed[1], changed[0][:-len(".mouth")] + ".ogg")
        again = self.generate()
        self.assertIn("pack audio: 0 of ", again.stdout)

    def test_a_line_the_sources_no_longer_name_leaves_the_pack(self):
        with open(os.path.join(self.resources, "voice", "phrases.txt"), "a", encoding="utf-8") as f:
            f.write("extra-line | Ещё! | More!\n")
        self.assertEqual(self.generate().returncode, 0)
        extra = [os.path.join(self.pack, "res", "sounds", lang, "extra-line.ogg") for lang in ("ru", "en")]
        self.assertTrue(all(os.path.isfile(p) for p in extra))
        self.edit("voice/phrases.txt", "extra-line | Ещё! | More!\n", "")
        run = self.generate()
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("removed sounds/en/extra-line.ogg", run.stdout)
        self.assertFalse(any(os.path.exists(p) for p in extra))
        self.assertEqual(_tree(os.path.join(self.pack, "res")), self.before)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--pack", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--names", required=True, help="the program that lists the names the game plays")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
