#!/usr/bin/python3
"""The pack's audio stage: voice lines, theme tunes and effects from resources/ into PACK/res.

    build.py --pack build/pack [--resources resources]

Every output is its own job keyed by its source text, the generator code and the tool versions, so a
change to one phrase re-speaks that phrase only.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))  # tools/, for packlib
sys.path.insert(0, HERE)

import packlib  # noqa: E402

import effects  # noqa: E402
import music  # noqa: E402
import names  # noqa: E402
import phrases  # noqa: E402
import voice  # noqa: E402


def _code(*modules):
    """The generator files that decide how an output is made (part of its key)."""
    return [os.path.join(HERE, m + ".py") for m in modules] + [packlib.__file__]


def add_music(stage, resources):
    folder = os.path.join(resources, "music")
    code = _code("music", "midi")
    tools = music.tools() + [music.settings()]
    for name in names.THEMES:
        source = os.path.join(folder, name + ".abc")
        if not os.path.isfile(source):
            packlib.fail(source, f"missing: the tune {name} that the game plays")
        key = packlib.hash_inputs(files=[source] + code, texts=tools)
        stage.add(packlib.Job(f"music/{name}", key, [f"music/{name}.ogg"], music.render, (source, name), long=True))


def add_voices(stage, resources):
    source = os.path.join(resources, "voice", "phrases.txt")
    table = phrases.read(source, names.voice_names())
    code = _code("voice")
    tools = voice.tools() + [voice.settings()]
    code_key = packlib.hash_inputs(files=code, texts=tools)
    for phrase in table:
        for lang in names.LANGUAGES:
            text = phrase.texts[lang]
            key = packlib.hash_inputs(texts=[code_key, lang, text])
            where = f"{source}:{phrase.line}"
            stage.add(packlib.Job(f"voice/{lang}/{phrase.name}", key, [f"sounds/{lang}/{phrase.name}.ogg"],
                                  voice.speak, (where, lang, phrase.name, text)))


def add_effects(stage, resources):
    source = os.path.join(resources, "sfx", "effects.txt")
    recipes = effects.read(source, names.EFFECTS)
    code_key = packlib.hash_inputs(files=_code("effects"), texts=effects.tools() + [effects.settings()])
    for recipe in recipes:
        key = packlib.hash_inputs(texts=[code_key, recipe.name, recipe.text()])
        where = f"{source}:{recipe.line}"
        stage.add(packlib.Job(f"sfx/{recipe.name}", key, [f"sounds/{recipe.name}.ogg"], effects.render,
                              (where, recipe)))


# Where the outputs of each kind of job live, by the first part of the job's name.
_OUTPUT_OF_KIND = {"voice": "sounds/{}.ogg", "sfx": "sounds/{}.ogg", "music": "music/{}.ogg"}


def prune(stage):
    """Removes what this stage built earlier for a line, tune or effect that the sources no longer name,
    so that the pack holds exactly what the sources say."""
    current = {os.path.basename(stage._stamp_path(job)) for job in stage.jobs}
    for stamp in sorted(os.listdir(stage.stamps)):
        kind, _, rest = stamp.partition("__")
        if not stamp.endswith(".stamp") or stamp in current or kind not in _OUTPUT_OF_KIND:
            continue
        output = os.path.join(stage.res, _OUTPUT_OF_KIND[kind].format(rest[:-len(".stamp")].replace("__", "/")))
        for path in (output, os.path.join(stage.stamps, stamp)):
            try:
                os.remove(path)
            except FileNotFoundError:
                pass
        print(f"pack audio: removed {os.path.relpath(output, stage.res)}, which the sources no longer name",
              flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pack", required=True, help="the pack root (holds res/)")
    parser.add_argument("--resources", default=os.path.join(os.path.dirname(os.path.dirname(HERE)), "resources"),
                        help="the text sources (default: the project's resources/)")
    args = parser.parse_args()
    for tool in ("espeak-ng", "abc2midi", "fluidsynth", "sox", "soxi", "oggenc"):
        packlib.require_tool(tool)
    if not os.path.isfile(music.SOUND_FONT):
        packlib.fail(music.SOUND_FONT, "sound font not installed (run scripts/setup)")
    with packlib.Stage("audio", args.pack) as stage:
        add_music(stage, args.resources)  # the longest jobs first, so that the pool starts them at once
        add_effects(stage, args.resources)
        add_voices(stage, args.resources)
        stage.run()
        prune(stage)


if __name__ == "__main__":
    main()
