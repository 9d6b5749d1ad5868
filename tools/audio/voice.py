"""Speaks one phrase with espeak-ng and encodes it as a mono Ogg Vorbis voice line."""

import os

import packlib

# A friendly instructor: a female variant a little higher and slower than the default, 22050 Hz mono.
VOICES = {"ru": "ru+f3", "en": "en-us+f3"}
PITCH = 62
WORDS_PER_MINUTE = 140
WORD_GAP = 2  # extra pause between words, in 10 ms
PEAK_DB = -1.0  # voice lines are the loudest sounds of the game
QUALITY = 2


def settings():
    """Everything besides the text that decides how a line sounds (part of its input key)."""
    return f"{VOICES} p{PITCH} s{WORDS_PER_MINUTE} g{WORD_GAP} peak{PEAK_DB} q{QUALITY}"


def tools():
    return [packlib.tool_version(["espeak-ng", "--version"]), packlib.tool_version(["sox", "--version"]),
            packlib.tool_version(["oggenc", "--version"])]


def speak(staging, source, lang, name, text):
    """Writes sounds/LANG/NAME.ogg below `staging`; `source` names the table row for errors."""
    out = os.path.join(staging, "sounds", lang, name + ".ogg")
    work = os.path.join(staging, "work", "voice", lang, name)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    os.makedirs(work, exist_ok=True)
    raw, clean = os.path.join(work, "raw.wav"), os.path.join(work, "clean.wav")
    packlib.run_tool(["espeak-ng", "-v", VOICES[lang], "-p", str(PITCH), "-s", str(WORDS_PER_MINUTE),
                      "-g", str(WORD_GAP), "-w", raw, "--", text], source)
    # Trim the silence espeak leaves around the line, keep a short breath either side, normalise the peak.
    packlib.run_tool(["sox", raw, "-r", "22050", "-c", "1", clean,
                      "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%", "reverse",
                      "pad", "0.05", "0.15", "gain", "-n", str(PEAK_DB)], source)
    packlib.run_tool(["oggenc", "-Q", "-q", str(QUALITY), "-o", out, clean], source)
