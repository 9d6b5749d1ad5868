"""Reads the phrase table: one voice line a row, "NAME | Russian text | English text"."""

import re

import packlib
from packlib.names import LANGUAGES

_NAME = re.compile(r"^[a-z0-9]+(-[a-z0-9]+)*$")


class Phrase:
    def __init__(self, name, texts, line):
        self.name = name
        self.texts = texts  # language folder -> text
        self.line = line


def read(path, required):
    """The table's phrases in file order; stops the stage with one line on the first bad row, a name
    given twice, or a name in `required` that the table lacks."""
    phrases = {}
    rows = packlib.read_lines(path)
    for number, row in enumerate(rows, 1):
        if not row.strip() or row.lstrip().startswith("#"):
            continue
        where = f"{path}:{number}"
        cells = [c.strip() for c in row.split("|")]
        if len(cells) != 1 + len(LANGUAGES):
            packlib.fail(where, f"expected NAME | Russian | English, found {len(cells)} field(s)")
        name, texts = cells[0], dict(zip(LANGUAGES, cells[1:]))
        if not _NAME.match(name):
            packlib.fail(where, f"'{name}' is not a sound name (lower-case letters, digits and hyphens)")
        for lang, text in texts.items():
            if not text:
                packlib.fail(where, f"{name} has no {'Russian' if lang == 'ru' else 'English'} text")
        if name in phrases:
            packlib.fail(where, f"{name} is given twice (first on line {phrases[name].line})")
        phrases[name] = Phrase(name, texts, number)
    missing = sorted(set(required) - set(phrases))
    if missing:
        more = f" and {len(missing) - 1} more" if len(missing) > 1 else ""
        packlib.fail(path, f"no phrase for {missing[0]}{more}, which the game plays")
    return list(phrases.values())
