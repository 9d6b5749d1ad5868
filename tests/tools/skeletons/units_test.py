#!/usr/bin/python3
"""The skeleton stage's pure parts on three-item inputs: the events an animation gets from its programme
entry (voice cues, loop ends, random lines), and the shelf packing of parts on an atlas page."""

import os
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
sys.path[:0] = [os.path.join(ROOT, "tools"), os.path.join(ROOT, "tools", "skeletons")]

import atlas  # noqa: E402
import build  # noqa: E402
from packlib import PackError  # noqa: E402


def event(time, name, int_value, float_value=0):
    return {"time": time, "event": name, "int": int_value, "float": float_value}


class EventTest(unittest.TestCase):
    def test_programme_entries_give_their_events(self):
        cases = [
            # (what, entry, step, duration, cue times, events)
            ("cues counted one to four", {"cues": ["p-1", "p-2", "p-3"]}, 20, 2.0, [0.5, 1.5],
             [event(2.0, "loop-end", 0), event(0.5, "p-1", 1), event(0.5, "p-2", 2), event(0.5, "p-3", 3)]),
            ("a cue in a given loop", {"cues": [{"line": "p-9", "loop": 4}]}, 20, 1.25, [0.33333],
             [event(1.25, "loop-end", 0), event(0.3333, "p-9", 4)]),
            ("no cues: random lines near a third and two thirds of the step", {}, 20, 2.0, [0.5, 1.5],
             [event(2.0, "loop-end", 0), event(1.5, "random-line", 4, 1), event(1.5, "random-line", 6, 1)]),
            ("a rest says nothing", {"rest": True}, 20, 4.0, [1.0], [event(4.0, "loop-end", 0)]),
            # Cue at 0.45 s of 1.2-s loops, not before 3 s: three loops waited (loop 4 speaks at 4.05 s), a cycle
            # of seven loops written out while two seconds of the step are left, under a period of 17 + 2 loops.
            ("cues from a time into the step", {"cues": ["p-1", {"line": "p-9", "loop": 3}], "from": 3.0}, 20, 1.2,
             [0.45], [event(1.2, "loop-end", 19), event(0.45, "p-1", 4), event(0.45, "p-1", 11),
                      event(0.45, "p-9", 6), event(0.45, "p-9", 13)]),
            ("a time before the first cue changes nothing", {"cues": ["p-1"], "from": 0.4}, 20, 1.2, [0.45],
             [event(1.2, "loop-end", 0), event(0.45, "p-1", 1)]),
        ]
        for what, entry, step, duration, cues, expected in cases:
            with self.subTest(what):
                self.assertEqual(build.character_events(entry, step, "programme.json", "a")(duration, cues), expected)

    def test_a_start_that_is_no_time_in_the_step_is_refused(self):
        for start in (-1, 20, 25.5, "3", True):
            with self.subTest(start=start):
                with self.assertRaises(PackError) as caught:
                    build.character_events({"cues": ["p-1"], "from": start}, 20, "programme.json", "jump")
                self.assertIn("jump.from", caught.exception.what)

    def test_a_cue_outside_the_four_loops_is_refused(self):
        for cue in ({"line": "p-1", "loop": 5}, {"line": "p-1", "loop": 0}, {"loop": 2}, 7):
            with self.subTest(cue=cue):
                with self.assertRaises(PackError) as caught:
                    build.character_events({"cues": ["p-0", cue]}, 20, "programme.json", "jump")(2.0, [0.5])
                self.assertEqual(caught.exception.path, "programme.json")
                self.assertIn("jump.cues[1]", caught.exception.what)


class AtlasPackingTest(unittest.TestCase):
    def test_parts_lie_apart_inside_the_page(self):
        cases = [
            {"head": (100, 50), "arm": (60, 40), "eye": (30, 30)},
            {"tail": (900, 20), "ear": (10, 300), "dot": (1, 1)},
            {"a": (64, 64), "b": (64, 64), "c": (64, 64)},
        ]
        pad = atlas.PADDING
        for sizes in cases:
            with self.subTest(sizes=sizes):
                width, height, places = atlas.pack(sizes)
                self.assertEqual(sorted(places), sorted(sizes))
                boxes = [(x, y, x + sizes[n][0], y + sizes[n][1]) for n, (x, y) in places.items()]
                for x0, y0, x1, y1 in boxes:
                    self.assertTrue(pad <= x0 and pad <= y0 and x1 + pad <= width and y1 + pad <= height)
                for i, a in enumerate(boxes):
                    for b in boxes[i + 1:]:
                        apart = a[2] + pad <= b[0] or b[2] + pad <= a[0] or a[3] + pad <= b[1] or b[3] + pad <= a[1]
                        self.assertTrue(apart, (a, b))
                self.assertEqual(width % atlas.WIDTH_STEP, 0)
                self.assertLessEqual(width, atlas.MAX_SIDE)

    def test_a_part_wider_than_the_largest_page_is_refused(self):
        with self.assertRaises(PackError) as caught:
            atlas.pack({"a": (10, 10), "sky": (atlas.MAX_SIDE + 1, 10), "b": (10, 10)})
        self.assertIn("too large", caught.exception.what)


if __name__ == "__main__":
    unittest.main(verbosity=2)
