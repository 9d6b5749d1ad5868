#!/usr/bin/python3
"""The pack check over a copy of the generated pack with one fault of each kind the game would meet:
a voice line missing in one language, an animation missing, a scene node missing, Pause shown at first,
a grass picture missing, a broken sound file, a text that does not stand out from its button, a text
in a font outside the pack. Each must be named in a line of its own and fail the run
(the untouched pack is the test pack_check)."""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = PACK = None


def link_or_copy(src, dst):
    try:
        os.link(src, dst)
    except OSError:  # another file system
        shutil.copy2(src, dst)


def link_copy(src, dst):
    # Hard links keep the copy cheap; every fault below replaces a file (remove, then write), so the
    # generated pack itself is never written through a link.
    shutil.copytree(src, dst, copy_function=link_or_copy, ignore=shutil.ignore_patterns(".lock", ".staging"))


def replace(path, text):
    os.remove(path)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def edit_json(path, change):
    doc = json.loads(read(path))
    change(doc)
    replace(path, json.dumps(doc))


def find_node(node, name):
    if node.get("name") == name:
        return node
    for child in node.get("children", []):
        found = find_node(child, name)
        if found:
            return found
    return None


class PackCheckTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="pack-check-test-")
        self.pack = os.path.join(self.tmp, "pack")
        link_copy(PACK, self.pack)
        self.res = os.path.join(self.pack, "res")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def run_check(self):
        out = subprocess.run([CHECK, "--pack", self.pack], capture_output=True, text=True)
        return out.returncode, [l for l in out.stdout.splitlines() if l.startswith("pack-check:")]

    def test_every_fault_is_named_once(self):
        def pause_shown(doc):
            find_node(doc["root"], "sc-igm-pause-btn")["visible"] = True

        def drop_rate_button(doc):
            card = find_node(doc["root"], "about-card")
            card["children"] = [c for c in card["children"] if c.get("name") != "rate-btn"]

        os.remove(os.path.join(self.res, "sounds/en/p-1.ogg"))
        replace(os.path.join(self.res, "sounds/ru/vt-3.ogg"), "not an ogg stream")
        fox = os.path.join(self.res, "spine/03-fox.json")
        replace(fox, read(fox).replace('"fox-02-hands-back"', '"fox-02-hands-backs"'))
        edit_json(os.path.join(self.res, "ScIngameMenuNode.csb"), pause_shown)
        edit_json(os.path.join(self.res, "sc-about.csb"), drop_rate_button)
        os.remove(os.path.join(self.res, "txtres/scenes/grass/grass-c.png"))

        code, lines = self.run_check()
        self.assertEqual(code, 1)
        expected = [
            "res/sounds/en/p-1.ogg: missing",
            "res/sounds/ru/vt-3.ogg: not an Ogg stream",
            "spine/03-fox.json: no animation 'fox-02-hands-back'",
            "ScIngameMenuNode.csb: 'sc-igm-panel/sc-igm-hud-panel/sc-igm-pause-btn' should be hidden at first",
            "sc-about.csb: no node 'layout/**rate-btn'",
            "sc-01-cat.csb: grass 'grass-04' is not a picture",
        ]
        for text in expected:
            self.assertEqual(sum(text in l for l in lines), 1, f"{text!r} not named once in:\n" + "\n".join(lines))
        self.assertRegex(lines[-1], r"\d+ names checked in .*, \d+ missing or broken")

    def test_voice_over_voice_and_a_goodbye_too_long_for_its_step_are_named(self):
        def put(line, instead_of):
            with open(os.path.join(self.res, "sounds", line + ".ogg"), "rb") as f:
                data = f.read()
            os.remove(os.path.join(self.res, "sounds", instead_of + ".ogg"))
            with open(os.path.join(self.res, "sounds", instead_of + ".ogg"), "wb") as f:
                f.write(data)

        put("en/vo-6", "en/p-13-1")  # a count as long as a whole instruction runs into the next count
        put("ru/vo-6", "ru/su-11")  # Saturday's goodbye as long as it
        code, lines = self.run_check()
        self.assertEqual(code, 1)
        voices = [l for l in lines if "voice over voice" in l or "closing line" in l]
        self.assertTrue(voices, "\n".join(lines))
        self.assertTrue(all(l.startswith("pack-check: sc-01-cat (en): voice over voice: 'p-13-1' (step 11, ")
                            and "'p-13-2' (step 11, " in l for l in voices[:-1]), "\n".join(voices))
        self.assertRegex(voices[-1], r"sc-06-dog \(ru\): the closing line 'su-11' lasts \d\.\d\d s, more than its 5-s step")

    def test_weak_contrast_and_a_font_outside_the_pack_are_named(self):
        def rate_label_in_button_yellow(doc):
            find_node(doc["root"], "rate-label")["textColor"] = [255, 204, 77]

        def equation_in_default_font(doc):
            del find_node(doc["root"], "eqautionLabel")["font"]

        edit_json(os.path.join(self.res, "sc-about.csb"), rate_label_in_button_yellow)
        edit_json(os.path.join(self.res, "CaptchaPopup.csb"), equation_in_default_font)
        code, lines = self.run_check()
        self.assertEqual(code, 1)
        expected = [
            r"sc-about.csb: 'rate-label' text contrast 1\.\d\d:1, needs 4\.50:1",
            r"CaptchaPopup.csb: 'eqautionLabel' is not set in a font of the pack",
        ]
        for pattern in expected:
            self.assertEqual(sum(bool(re.search(pattern, l)) for l in lines), 1,
                             f"{pattern!r} not named once in:\n" + "\n".join(lines))
        self.assertEqual(len(lines), 3, "\n".join(lines))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", required=True)
    parser.add_argument("--pack", required=True)
    args, rest = parser.parse_known_args()
    CHECK, PACK = os.path.abspath(args.check), os.path.abspath(args.pack)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
