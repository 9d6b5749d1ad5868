#!/usr/bin/python3
"""The scenes generator over a copy of resources/ui, resources/scenes and resources/licences, into a pack
of its own: an unchanged state rebuilds nothing, one changed drawing rebuilds only its picture, and each
kind of bad input stops the stage with one line naming the file while the previous pack stays as it was."""

import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = None


def snapshot(res):
    """Path -> content hash of every file under res."""
    out = {}
    for base, _, files in os.walk(res):
        for f in files:
            path = os.path.join(base, f)
            with open(path, "rb") as src:
                out[os.path.relpath(path, res)] = hashlib.sha256(src.read()).hexdigest()
    return out


class ScenesGeneratorTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="pack-scenes-test-")
        cls.resources = os.path.join(cls.tmp, "resources")
        for part in ("ui", "scenes", "licences"):
            shutil.copytree(os.path.join(SOURCE, "resources", part), os.path.join(cls.resources, part))
        cls.pack = os.path.join(cls.tmp, "pack")
        result = cls.run_generator()
        if result.returncode != 0:
            raise RuntimeError("clean build failed: " + result.stderr)
        cls.clean_line = result.stdout.strip()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    @classmethod
    def run_generator(cls, env=None):
        return subprocess.run(
            [sys.executable, os.path.join(SOURCE, "tools", "scenes", "build.py"), "--pack", cls.pack,
             "--resources", cls.resources, "--workers", "4"],
            capture_output=True, text=True, env=env)

    def edit(self, rel, change):
        """Applies change(text) -> text to a copied source; answers a function that restores it."""
        path = os.path.join(self.resources, rel)
        with open(path, encoding="utf-8") as f:
            original = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(change(original))

        def restore():
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)
        return restore

    def test_clean_build_writes_every_scene_and_the_sheet(self):
        res = os.path.join(self.pack, "res")
        scenes = sorted(f for f in os.listdir(res) if f.endswith(".csb"))
        self.assertEqual(len(scenes), 12, scenes)
        self.assertTrue(os.path.isfile(os.path.join(res, "txtres/scenes/sc-about.plist")))
        self.assertRegex(self.clean_line, r"^pack scenes: (\d+) of \1 rebuilt")
        self.assertFalse(os.listdir(os.path.join(self.pack, ".staging")) if os.path.isdir(
            os.path.join(self.pack, ".staging")) else [], "staging left behind")

    def test_unchanged_state_rebuilds_nothing_and_one_drawing_only_its_picture(self):
        result = self.run_generator()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout, r"pack scenes: 0 of \d+ rebuilt")
        before = snapshot(os.path.join(self.pack, "res"))
        restore = self.edit("ui/grass/grass-a.svg", lambda t: t.replace('fill="#ffd23f"', 'fill="#ffc83f"'))
        try:
            result = self.run_generator()
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertRegex(result.stdout, r"pack scenes: 1 of \d+ rebuilt")
            after = snapshot(os.path.join(self.pack, "res"))
            changed = sorted(k for k in after if after[k] != before.get(k))
            self.assertEqual(changed, ["txtres/scenes/grass/grass-a.png"])
        finally:
            restore()
            self.run_generator()

    def test_a_deleted_layout_takes_its_scene_along(self):
        layout = os.path.join(self.resources, "scenes", "captcha.json")
        with open(layout, encoding="utf-8") as f:
            text = f.read()
        scene = os.path.join(self.pack, "res", json.loads(text)["output"])
        self.assertTrue(os.path.isfile(scene))
        os.remove(layout)
        try:
            result = self.run_generator()
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn(f"removed {os.path.basename(scene)}, which the sources no longer name", result.stdout)
            self.assertFalse(os.path.exists(scene))
        finally:
            with open(layout, "w", encoding="utf-8") as f:
                f.write(text)
        result = self.run_generator()
        self.assertRegex(result.stdout, r"pack scenes: 1 of \d+ rebuilt")
        self.assertTrue(os.path.isfile(scene))

    def test_bad_input_stops_with_one_line_and_keeps_the_previous_pack(self):
        no_tools = dict(os.environ, PATH=os.path.join(self.tmp, "empty-bin"))
        os.makedirs(no_tools["PATH"], exist_ok=True)

        def drop_about(t):
            doc = json.loads(t)
            doc["root"]["children"][0]["image"] = {"ui": "no-such-picture"}
            return json.dumps(doc)
        cases = [
            # (what, source file, change, file named in the line, environment)
            ("a layout that is not JSON", "scenes/bootscreen.json", lambda t: t[:-10], "bootscreen.json", None),
            ("a picture not in the table", "scenes/weekday.json", drop_about, "weekday.json", None),
            ("a key the node type lacks", "scenes/captcha.json",
             lambda t: t.replace('"touchable": true, "size"', '"touchable": true, "text": "x", "size"'),
             "captcha.json", None),
            ("a drawing that does not parse", "ui/menu/home.svg", lambda t: t.replace("</svg>", ""), "home.svg", None),
            ("a picture table entry without its drawing", "ui/pictures.json",
             lambda t: t.replace('"menu/home.svg"', '"menu/house.svg"'), "pictures.json", None),
            ("a notice whose licence file is not installed", "licences/notices.json",
             lambda t: t.replace("fonts-sil-andika/copyright", "fonts-sil-andika/no-such-file"), "notices.json", None),
            ("a missing tool", "ui/menu/play.svg", lambda t: t + "\n", "rsvg-convert", no_tools),
        ]
        for what, rel, change, named, env in cases:
            with self.subTest(what):
                before = snapshot(os.path.join(self.pack, "res"))
                restore = self.edit(rel, change)
                try:
                    result = self.run_generator(env)
                finally:
                    restore()
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                lines = result.stderr.strip().splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertIn(named, lines[0])
                self.assertEqual(snapshot(os.path.join(self.pack, "res")), before, "the pack changed")
        result = self.run_generator()
        self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    args, rest = parser.parse_known_args()
    SOURCE = os.path.abspath(args.source)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
