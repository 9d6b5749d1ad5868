#!/usr/bin/python3
"""The browser's pack parts on a small pack written here: which files each part holds, the first part's index
(its levels, and each level's pictures, the most pixels first), and the one error line for bad flags."""

import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
SCRIPT = os.path.join(ROOT, "tools", "web", "pack-files.py")


def png(width, height):
    """A valid PNG header of the given size (the packer reads no further)."""
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    chunk = b"IHDR" + ihdr
    return b"\x89PNG\r\n\x1a\n" + struct.pack(">I", len(ihdr)) + chunk + struct.pack(">I", zlib.crc32(chunk))


def jpeg(width, height):
    """A JPEG's start, an application segment before the frame marker, as cameras write it."""
    app = b"\xff\xe0" + struct.pack(">H", 6) + b"JFIF"
    return b"\xff\xd8" + app + b"\xff\xc0" + struct.pack(">HBHHB", 11, 8, height, width, 3) + b"\x00" * 6


FILES = {
    "res/sc-a.csb": json.dumps({"bkg": "txtres/wide.jpg", "nodes": [{"file": "small.png"}, {"font": "fonts/f.ttf"}]}),
    "res/sc-b.csb": json.dumps({"bkg": "small.png"}),
    "res/txtres/wide.jpg": jpeg(300, 200),
    "res/small.png": png(20, 20),
    "res/fonts/f.ttf": b"font",
    "res/spine/sk.json": b"{}",
    "res/spine/sk.atlas": b"\npage sk.png 100 100 linear\nbone\n",
    "res/spine/sk.png": png(100, 100),
    "res/spine/other.json": b"{}",
    "res/spine/other.atlas": b"\npage other.png 10 10 linear\n",
    "res/spine/other.png": png(10, 10),
    "res/later.png": png(50, 50),
}


class PackFilesTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.pack = os.path.join(self.dir.name, "pack")
        for path, data in FILES.items():
            os.makedirs(os.path.dirname(os.path.join(self.pack, path)), exist_ok=True)
            with open(os.path.join(self.pack, path), "wb") as f:
                f.write(data.encode() if isinstance(data, str) else data)

    def tearDown(self):
        self.dir.cleanup()

    def run_packer(self, *flags):
        first, later = os.path.join(self.dir.name, "first.pack"), os.path.join(self.dir.name, "later.pack")
        done = subprocess.run([sys.executable, "-B", SCRIPT, self.pack, first, later, *flags],
                              capture_output=True, text=True)
        if done.returncode != 0:
            return None, None, done.stderr
        return self.index(first), self.index(later), done.stderr

    @staticmethod
    def index(path):
        with open(path, "rb") as f:
            return json.loads(f.readline())

    def test_the_first_part_holds_each_levels_files_and_names_its_pictures(self):
        first, later, _ = self.run_packer("--level", "sc-a", "--level", "sc-b", "--skeleton", "sc-b:sk",
                                          "--skeleton", "other")
        rows = [
            # (what, the index's value, what it must be)
            ("the first part's files", [p for p, _ in first["files"]],
             ["res/fonts/f.ttf", "res/sc-a.csb", "res/sc-b.csb", "res/small.png", "res/spine/other.atlas",
              "res/spine/other.json", "res/spine/other.png", "res/spine/sk.atlas", "res/spine/sk.json",
              "res/spine/sk.png", "res/txtres/wide.jpg"]),
            ("the later part's files", [p for p, _ in later["files"]], ["res/later.png"]),
            ("the levels", first["levels"], ["sc-a", "sc-b"]),
            # A JPEG's size is read past its other segments; a font is no picture.
            ("a level's scene pictures, the most pixels first", first["pictures"]["sc-a"],
             ["res/txtres/wide.jpg", "res/small.png"]),
            # A skeleton named with its level brings its pages; one named without belongs to no level.
            ("a level's skeleton pages", first["pictures"]["sc-b"], ["res/spine/sk.png", "res/small.png"]),
            ("only the levels have pictures", sorted(first["pictures"]), ["sc-a", "sc-b"]),
            ("the later part has no index of levels", sorted(later), ["files"]),
        ]
        for what, value, expected in rows:
            with self.subTest(what):
                self.assertEqual(value, expected)

    def test_a_bad_flag_is_one_error_line(self):
        rows = [
            ("a skeleton's level not given", ("--level", "sc-a", "--skeleton", "sc-b:sk"), "names a level"),
            ("a missing skeleton", ("--level", "sc-a", "--skeleton", "sc-a:none"), "no res/spine/none.json"),
            ("a missing scene", ("--level", "sc-none",), "no scene res/sc-none.csb"),
        ]
        for what, flags, fault in rows:
            with self.subTest(what):
                first, _, error = self.run_packer(*flags)
                self.assertIsNone(first)
                self.assertEqual(len(error.strip().splitlines()), 1)
                self.assertIn(fault, error)


if __name__ == "__main__":
    unittest.main()
