#!/usr/bin/python3
"""The phrase table's reader on three-line tables: the rows it takes, and the one PackError (file, line,
fault) for each kind of bad row."""

import os
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
sys.path[:0] = [os.path.join(ROOT, "tools"), os.path.join(ROOT, "tools", "audio")]

import phrases  # noqa: E402
from packlib import PackError  # noqa: E402


class PhraseTableTest(unittest.TestCase):
    def read(self, text, required=()):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", encoding="utf-8", delete=False) as f:
            f.write(text)
        self.addCleanup(os.remove, f.name)
        return f.name, phrases.read(f.name, required)

    def test_rows_in_file_order_with_their_lines(self):
        _, table = self.read("# name | ru | en\np-1 | Раз! | One! \n\np-o-2 |  Молодец | Well done\n", ["p-1"])
        self.assertEqual([(p.name, p.texts, p.line) for p in table],
                         [("p-1", {"ru": "Раз!", "en": "One!"}, 2), ("p-o-2", {"ru": "Молодец", "en": "Well done"}, 4)])

    def test_each_bad_row_names_its_line_and_fault(self):
        cases = [
            # (what, table, required, where, fault)
            ("a field missing", "p-1 | Раз! | One!\np-2 | Два!\np-3 | Три! | Three!\n", (), ":2", "expected NAME | Russian | English, found 2 field(s)"),
            ("no English", "p-1 | Раз! | One!\np-2 | Два! |\np-3 | Три! | Three!\n", (), ":2", "p-2 has no English"),
            ("no Russian", "p-1 |  | One!\np-2 | Два! | Two!\n", (), ":1", "p-1 has no Russian"),
            ("not a sound name", "p-1 | Раз! | One!\nP_2 | Два! | Two!\n", (), ":2", "'P_2' is not a sound name"),
            ("given twice", "p-1 | Раз! | One!\np-2 | Два! | Two!\np-1 | Три! | Three!\n", (), ":3",
             "p-1 is given twice (first on line 1)"),
            ("a line the game plays missing", "p-1 | Раз! | One!\np-2 | Два! | Two!\n", ("p-1", "p-3", "p-4"), "",
             "no phrase for p-3 and 1 more, which the game plays"),
        ]
        for what, text, required, where, fault in cases:
            with self.subTest(what):
                with self.assertRaises(PackError) as caught:
                    self.read(text, required)
                self.assertRegex(caught.exception.path, r"\.txt" + where + "$")
                self.assertEqual(caught.exception.what[:len(fault)], fault)


if __name__ == "__main__":
    unittest.main(verbosity=2)
