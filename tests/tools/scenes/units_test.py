#!/usr/bin/python3
"""The scenes stage's pure parts on three-item inputs: the shelf packing of a sprite sheet, and a layout's
conversion into a scene file (pictures resolved to files or sheet frames, comments dropped, names
collected) with the one PackError naming the place of each kind of fault, and a day row's values put into
a layout."""

import os
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
sys.path[:0] = [os.path.join(ROOT, "tools"), os.path.join(ROOT, "tools", "scenes")]

import csb  # noqa: E402
import sheets  # noqa: E402
from packlib import PackError  # noqa: E402
from pictures import Picture  # noqa: E402


class ShelfPackingTest(unittest.TestCase):
    def test_frames_lie_apart_inside_the_sheet_in_input_order(self):
        cases = [
            # (sizes, sheet width, used height)
            ([(100, 50), (60, 40), (30, 30)], 256, 54),
            ([(30, 30), (200, 80), (200, 80)], 256, 84 + 84),  # the small one beside the second
            ([(252, 10), (252, 10), (252, 10)], 256, 42),
        ]
        pad = sheets.PADDING
        for sizes, width, height in cases:
            with self.subTest(sizes=sizes):
                spots, used = sheets.pack_shelves(sizes, width)
                self.assertEqual(used, height)
                boxes = [(x, y, x + w, y + h) for (x, y), (w, h) in zip(spots, sizes)]
                for x0, y0, x1, y1 in boxes:
                    self.assertTrue(pad <= x0 and pad <= y0 and x1 + pad <= width and y1 + pad <= used)
                for i, a in enumerate(boxes):
                    for b in boxes[i + 1:]:
                        apart = (a[2] + 2 * pad <= b[0] or b[2] + 2 * pad <= a[0] or a[3] + 2 * pad <= b[1]
                                 or b[3] + 2 * pad <= a[1])
                        self.assertTrue(apart, (a, b))

    def test_a_frame_wider_than_the_sheet_is_refused(self):
        with self.assertRaises(ValueError):
            sheets.pack_shelves([(10, 10), (253, 10), (10, 10)], 256)
        self.assertEqual(sheets.sheet_width([(10, 10), (253, 10), (10, 10)]), 512)


class SceneConversionTest(unittest.TestCase):
    def setUp(self):
        table = {"sky": Picture("sky", "sky.svg", out="txtres/sky.jpg"),
                 "home": Picture("home", "home.svg", sheet="txtres/scenes/menu.plist", frame="home.png")}
        self.resolver = csb.Resolver(table, [("/fonts/Round.ttf", "fonts/Round.ttf")])

    def convert(self, *children):
        return csb.convert({"root": {"type": "node", "name": "root", "children": list(children)}}, "menu.json",
                           self.resolver)

    def test_pictures_resolve_to_files_and_frames(self):
        doc, names = self.convert(
            {"type": "picture", "name": "sky", "image": {"ui": "sky"}, "comment": "behind everything"},
            {"type": "button", "name": "home-btn", "normal": {"ui": "home"}, "pressed": {"ui": "home"}},
            {"type": "text", "name": "title", "text": "Hi", "font": "fonts/Round.ttf", "fontSize": 30})
        self.assertEqual(doc["format"], "tovo-scene")
        self.assertEqual(doc["sheets"], ["txtres/scenes/menu.plist"])
        sky, button, title = doc["root"]["children"]
        self.assertEqual(sky, {"type": "picture", "name": "sky", "image": {"file": "txtres/sky.jpg"}})
        self.assertEqual((button["normal"], button["pressed"]), ({"frame": "home.png"}, {"frame": "home.png"}))
        self.assertEqual(title["font"], "fonts/Round.ttf")
        self.assertEqual(names, ["sky", "home-btn", "title", "root"])

    def test_each_fault_names_its_place(self):
        cases = [
            ("an unknown picture", {"type": "picture", "image": {"ui": "moon"}},
             "root.children[1].image: no picture 'moon'"),
            ("a key the type lacks", {"type": "picture", "image": {"ui": "sky"}, "size": [1, 1]},
             "root.children[1].size: not a key of a picture"),
            ("an unknown type", {"type": "sprite"}, "root.children[1]: unknown node type \"sprite\""),
            ("a font the pack lacks", {"type": "text", "text": "x", "font": "fonts/Other.ttf"},
             "root.children[1].font: font 'fonts/Other.ttf' is not one of the pack's fonts"),
            ("a layout with unknown keys", {"type": "node", "layout": {"middle": 1}},
             "root.children[1].layout: a layout takes only"),
        ]
        for what, node, fault in cases:
            with self.subTest(what):
                with self.assertRaises(PackError) as caught:
                    self.convert({"type": "node"}, node, {"type": "node"})
                self.assertEqual(caught.exception.path, "menu.json")
                self.assertTrue(caught.exception.what.startswith(fault), caught.exception.what)


class DayRowTest(unittest.TestCase):
    def test_a_whole_value_takes_the_rows_value_and_texts_take_its_strings(self):
        row = {"day": "mon", "scale": 1.3, "props": [{"type": "picture", "name": "prop-${day}"}]}
        layout = {"name": "lawn-${day}", "scale": "${scale}", "children": "${props}", "text": "${day} ${day}"}
        self.assertEqual(csb._substitute(layout, row), {
            "name": "lawn-mon", "scale": 1.3, "children": [{"type": "picture", "name": "prop-mon"}],
            "text": "mon mon"})


if __name__ == "__main__":
    unittest.main(verbosity=2)
