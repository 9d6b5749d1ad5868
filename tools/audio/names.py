"""The sound names the game plays, as the game's own list answers them (`tovo_pack_check --list-names`):
the stage makes exactly these, so a name the sources lack stops it before anything is built."""

import os
import subprocess

import packlib

LANGUAGES = ("ru", "en")

_OPTION = "--names-from"
_KINDS = {"voice": "voices", "effect": "effects", "theme": "themes"}


class GameNames:
    def __init__(self, voices, effects, themes):
        self.voices = voices  # voice lines without language folder
        self.effects = effects  # below res/sounds/
        self.themes = themes  # below res/music/


def take_program(argv):
    """Removes `--names-from PROGRAM` from `argv` (the rest is the stage runner's) and answers PROGRAM, or
    None when it is not given (`read` then stops the stage)."""
    if _OPTION not in argv:
        return None
    at = argv.index(_OPTION)
    program = argv[at + 1] if at + 1 < len(argv) else None
    del argv[at:at + 2]
    return program


def parse(text, source):
    """The names of the listing `text` ("KIND NAME" a line, KIND voice, effect or theme); a PackError on
    `source` for a line of any other form or a listing without voices, effects or themes."""
    found = {kind: [] for kind in _KINDS}
    for number, line in enumerate(text.splitlines(), 1):
        kind, _, name = line.partition(" ")
        if kind not in found or not name or " " in name or os.path.isabs(name) or ".." in name.split("/"):
            packlib.fail(source, f"line {number} of its list is not 'voice|effect|theme NAME': {line!r}")
        found[kind].append(name)
    for kind, names in found.items():
        if not names:
            packlib.fail(source, f"lists no {_KINDS[kind]}")
    return GameNames(found["voice"], found["effect"], found["theme"])


def read(program):
    """The names that `program --list-names` prints; a PackError when there is no program, or it cannot
    run or fails."""
    if not program:
        packlib.fail(_OPTION, "needs the program that lists the names the game plays (tovo_pack_check)")
    try:
        run = subprocess.run([program, "--list-names"], capture_output=True, text=True)
    except OSError as e:
        packlib.fail(program, f"cannot be run ({e.strerror})")
    if run.returncode != 0:
        lines = run.stderr.strip().splitlines()
        packlib.fail(program, f"--list-names failed: {lines[-1] if lines else run.returncode}")
    return parse(run.stdout, program)
