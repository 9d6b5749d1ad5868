"""The names the game asks the pack for, as the game's own list answers them (`tovo_pack_check
--list-names`): the sounds it plays and the animations of its programme table. The stages make exactly
these and check their sources against them, so a name the sources lack stops the first stage that reads
it, before anything is built."""

import os
import subprocess

from packlib import fail

LANGUAGES = ("ru", "en")  # the voice lines' folders

_OPTION = "--names-from"
# Kind of line -> (fields after the kind, what a listing without it lacks).
_KINDS = {"voice": (1, "voices"), "effect": (1, "effects"), "theme": (1, "themes"), "animation": (2, "animations")}


class GameNames:
    def __init__(self, voices, effects, themes, animations):
        self.voices = voices  # voice lines without language folder
        self.effects = effects  # below res/sounds/
        self.themes = themes  # below res/music/
        self.animations = animations  # skeleton of the programme table -> its idle and step animations


def take_program(argv):
    """Removes `--names-from PROGRAM` from `argv` (the rest is the stage runner's) and answers PROGRAM, or
    None when it is not given (`read` then stops the stage)."""
    if _OPTION not in argv:
        return None
    at = argv.index(_OPTION)
    program = argv[at + 1] if at + 1 < len(argv) else None
    del argv[at:at + 2]
    return program


def _plain(name):
    return name and not os.path.isabs(name) and ".." not in name.split("/")


def parse(text, source):
    """The names of the listing `text`, a line each: "voice NAME", "effect NAME", "theme NAME" or
    "animation SKELETON NAME"; a PackError on `source` for a line of any other form or a listing that
    lacks a kind."""
    found = {kind: [] for kind in _KINDS}
    for number, line in enumerate(text.splitlines(), 1):
        kind, *fields = line.split(" ")
        if kind not in _KINDS or len(fields) != _KINDS[kind][0] or not all(_plain(f) for f in fields):
            fail(source, f"line {number} of its list is not 'voice|effect|theme NAME' or "
                         f"'animation SKELETON NAME': {line!r}")
        found[kind].append(fields[0] if len(fields) == 1 else tuple(fields))
    for kind, names in found.items():
        if not names:
            fail(source, f"lists no {_KINDS[kind][1]}")
    animations = {}
    for skeleton, name in found["animation"]:
        animations.setdefault(skeleton, []).append(name)
    return GameNames(found["voice"], found["effect"], found["theme"], animations)


def read(program):
    """The names that `program --list-names` prints; a PackError when there is no program, or it cannot
    run or fails."""
    if not program:
        fail(_OPTION, "needs the program that lists the names the game plays (tovo_pack_check)")
    try:
        run = subprocess.run([program, "--list-names"], capture_output=True, text=True)
    except OSError as e:
        fail(program, f"cannot be run ({e.strerror})")
    if run.returncode != 0:
        lines = run.stderr.strip().splitlines()
        fail(program, f"--list-names failed: {lines[-1] if lines else run.returncode}")
    return parse(run.stdout, program)
