"""Reads the effect recipes and renders one effect with sox.

A recipe is a section "[NAME]" followed by note lines "SECONDS sox-synth-arguments": each note is
synthesised on its own (sox -n ... synth ...), delayed by SECONDS and mixed with the others; an optional
line "post: effects" is applied to the mix. Every effect is normalised to its "peak:" (dBFS, default -3),
then turned down where it would be louder than MAX_LOUDNESS_LUFS, under the voice lines.
"""

import os
import shlex

import loudness
import packlib

RATE = 44100
MAX_LOUDNESS_LUFS = loudness.VOICE_LUFS - loudness.EFFECTS_UNDER_VOICE_LU
QUALITY = 3


class Recipe:
    def __init__(self, name, line):
        self.name = name
        self.line = line
        self.notes = []  # (delay in seconds, sox arguments)
        self.post = []
        self.peak = -3.0

    def text(self):
        return repr((self.notes, self.post, self.peak))


def settings():
    return f"r{RATE} q{QUALITY} max{MAX_LOUDNESS_LUFS}"


def tools():
    return [packlib.tool_version(["sox", "--version"]), packlib.tool_version(["oggenc", "--version"])]


def read(path, required):
    recipes, current = {}, None
    rows = packlib.read_lines(path)
    for number, row in enumerate(rows, 1):
        text = row.strip()
        if not text or text.startswith("#"):
            continue
        where = f"{path}:{number}"
        if text.startswith("[") and text.endswith("]"):
            name = text[1:-1].strip()
            if name in recipes:
                packlib.fail(where, f"effect {name} is given twice")
            current = recipes[name] = Recipe(name, number)
            continue
        if current is None:
            packlib.fail(where, "a recipe line before the first [NAME]")
        try:
            words = shlex.split(text)
        except ValueError as e:
            packlib.fail(where, f"cannot be split into words ({e})")
        if words[0] == "post:":
            current.post = words[1:]
        elif words[0] == "peak:":
            try:
                current.peak = float(words[1])
            except (IndexError, ValueError):
                packlib.fail(where, "peak: needs a number of dBFS")
        else:
            try:
                delay = float(words[0])
            except ValueError:
                packlib.fail(where, f"expected SECONDS followed by synth arguments, found '{words[0]}'")
            if delay < 0 or len(words) < 2 or words[1] != "synth":
                packlib.fail(where, "a note is a delay of 0 s or more followed by 'synth ...'")
            current.notes.append((delay, words[1:]))
    for recipe in recipes.values():
        if not recipe.notes:
            packlib.fail(f"{path}:{recipe.line}", f"effect {recipe.name} has no note")
    missing = sorted(set(required) - set(recipes))
    if missing:
        packlib.fail(path, f"no recipe for the effect {missing[0]}, which the game plays")
    return list(recipes.values())


def render(staging, source, recipe):
    """Writes sounds/NAME.ogg below `staging`; `source` names the recipe for errors."""
    out = os.path.join(staging, "sounds", recipe.name + ".ogg")
    work = os.path.join(staging, "work", "sfx", recipe.name.replace("/", "__"))
    os.makedirs(os.path.dirname(out), exist_ok=True)
    os.makedirs(work, exist_ok=True)
    parts = []
    for i, (delay, args) in enumerate(recipe.notes):
        part = os.path.join(work, f"note-{i}.wav")
        packlib.run_tool(["sox", "-n", "-r", str(RATE), "-c", "1", "-b", "16", part] + args +
                         ["pad", f"{delay:g}", "0"], source)
        parts.append(part)
    mix = os.path.join(work, "mix.wav")
    if len(parts) == 1:
        inputs = parts
    else:
        inputs = ["-m"] + [w for p in parts for w in ("-v", "1", p)]
    packlib.run_tool(["sox"] + inputs + [mix] + recipe.post + ["gain", "-n", f"{recipe.peak:g}"], source)
    level = os.path.join(work, "level.wav")
    over = loudness.integrated(mix, source) - MAX_LOUDNESS_LUFS
    packlib.run_tool(["sox", mix, level, "gain", f"{-max(0.0, over):.2f}"], source)
    packlib.run_tool(["oggenc", "-Q", "-q", str(QUALITY), "-o", out, level], source)
