#!/usr/bin/python3
"""The pack's audio stage: voice lines, theme tunes and effects from resources/ into PACK/res.

    tools/audio/build.py --pack build/pack --names-from build/debug/tools/tovo_pack_check
        [--resources resources] [--workers N]

The sounds made are those the game's own list names (packlib.names reads it from the pack check). Every output
is its own job keyed by its source text, the generator code and the tool versions, so a change to one
phrase re-speaks that phrase only.
"""

import functools
import os
import sys

sys.dont_write_bytecode = True  # no caches in the source tree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))  # tools/, for packlib
sys.path.insert(0, HERE)

import packlib  # noqa: E402
from packlib import names  # noqa: E402

import effects  # noqa: E402
import music  # noqa: E402
import phrases  # noqa: E402
import voice  # noqa: E402


def _code(*modules):
    """The generator files that decide how an output is made (part of its key)."""
    return [os.path.join(HERE, m + ".py") for m in modules] + [packlib.__file__]


def add_music(stage, resources, game):
    folder = os.path.join(resources, "music")
    code = _code("music", "midi", "loudness")
    tools = music.tools() + [music.settings()]
    for name in game.themes:
        source = os.path.join(folder, name + ".abc")
        if not os.path.isfile(source):
            packlib.fail(source, f"missing: the tune {name} that the game plays")
        key = packlib.hash_inputs(files=[source] + code, texts=tools)
        stage.add(packlib.Job(f"music/{name}", key, [f"music/{name}.ogg"], music.render, (source, name), long=True))


def add_voices(stage, resources, game):
    source = os.path.join(resources, "voice", "phrases.txt")
    table = phrases.read(source, game.voices)
    code = _code("voice", "festival", "loudness", "envelope")
    tools = voice.tools() + [voice.settings()]
    code_key = packlib.hash_inputs(files=code, texts=tools)
    for phrase in table:
        for lang in names.LANGUAGES:
            text = phrase.texts[lang]
            key = packlib.hash_inputs(texts=[code_key, lang, text])
            where = f"{source}:{phrase.line}"
            stage.add(packlib.Job(f"voice/{lang}/{phrase.name}", key,
                                  [f"sounds/{lang}/{phrase.name}.ogg", f"sounds/{lang}/{phrase.name}.mouth"],
                                  voice.speak, (where, lang, phrase.name, text)))


def add_effects(stage, resources, game):
    source = os.path.join(resources, "sfx", "effects.txt")
    recipes = effects.read(source, game.effects)
    code_key = packlib.hash_inputs(files=_code("effects", "loudness"), texts=effects.tools() + [effects.settings()])
    for recipe in recipes:
        key = packlib.hash_inputs(texts=[code_key, recipe.name, recipe.text()])
        where = f"{source}:{recipe.line}"
        stage.add(packlib.Job(f"sfx/{recipe.name}", key, [f"sounds/{recipe.name}.ogg"], effects.render,
                              (where, recipe)))


def plan(stage, resources, names_from):
    if not os.path.isfile(music.SOUND_FONT):
        packlib.fail(music.SOUND_FONT, "sound font not installed (run scripts/setup)")
    game = names.read(names_from)
    add_music(stage, resources, game)  # the longest jobs first, so that the pool starts them at once
    add_effects(stage, resources, game)
    add_voices(stage, resources, game)


if __name__ == "__main__":
    program = names.take_program(sys.argv)
    packlib.main("audio", __doc__, functools.partial(plan, names_from=program),
                 tools=("festival", "abc2midi", "fluidsynth", "sox", "soxi", "oggenc"))
