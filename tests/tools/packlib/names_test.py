#!/usr/bin/python3
"""The reader of the game's list of names on three-line listings: what each kind of line gives, and the one
PackError for a listing or a program that cannot be read."""

import os
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
sys.path.insert(0, os.path.join(ROOT, "tools"))

from packlib import PackError, names  # noqa: E402


class GameNamesTest(unittest.TestCase):
    def test_a_listing_gives_each_kind_in_its_order(self):
        game = names.parse("voice p-1\neffect other/click\ntheme monday_theme\nvoice finish\n"
                           "animation 01-cat cat-00-idle\nanimation 01-cat cat-01-walk\n", "check")
        self.assertEqual((game.voices, game.effects, game.themes), (["p-1", "finish"], ["other/click"], ["monday_theme"]))
        self.assertEqual(game.animations, {"01-cat": ["cat-00-idle", "cat-01-walk"]})

    def test_a_bad_listing_or_program_is_one_error_naming_it(self):
        listed = "voice p-1\neffect logo\ntheme friday_theme\nanimation 05-panda panda-00-idle\n"
        cases = [
            # (what, listing or None to run the program, program, fault)
            ("an unknown kind", listed + "music x\n", "check", "line 5 of its list is not"),
            ("a name with a blank", "voice p 1\n" + listed, "check", "line 1 of its list is not"),
            ("an animation without its skeleton", listed + "animation idle\n", "check", "line 5 of its list is not"),
            ("a name out of the pack", listed + "effect ../secret\n", "check", "line 5 of its list is not"),
            ("no themes", "voice p-1\neffect logo\nanimation 05-panda panda-00-idle\n", "check", "lists no themes"),
            ("no program given", None, None, "needs the program that lists the names"),
            ("a program that is not there", None, "/nonexistent/tovo_pack_check", "cannot be run"),
            ("a program that fails", None, "false", "--list-names failed"),
        ]
        for what, listing, program, fault in cases:
            with self.subTest(what):
                with self.assertRaises(PackError) as caught:
                    names.parse(listing, program) if listing is not None else names.read(program)
                self.assertIn(fault, caught.exception.what)

    def test_the_option_is_taken_out_of_the_arguments(self):
        argv = ["build.py", "--pack", "p", "--names-from", "/bin/check", "--workers", "2"]
        self.assertEqual(names.take_program(argv), "/bin/check")
        self.assertEqual(argv, ["build.py", "--pack", "p", "--workers", "2"])
        self.assertIsNone(names.take_program(argv))


if __name__ == "__main__":
    unittest.main(verbosity=2)
