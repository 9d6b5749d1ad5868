"""Speaks one phrase with Festival and writes it as a mono Ogg Vorbis voice line at one integrated loudness,
with the line's mouth track beside it.

The voices: the most natural free voices Debian has, compared on the same lines with espeak-ng and flite
(pitch contours, spectrograms, timing, and a speech recogniser's transcription of the English lines).
English: the HTS voice cmu_us_slt_arctic_hts (festvox-us-slt-hts), a little slower than its default.
Russian: the unit-selection voice msu_ru_nsh_clunits (festvox-ru), spoken from recordings, at its own pace.
"""

import os

import envelope
import festival
import loudness
import packlib

# Scheme that selects and sets up each language's voice in a festival session.
VOICES = {
    # "-r": the HTS engine's speech rate (1 = the voice's own, about 150 words a minute).
    "en": "(voice_cmu_us_slt_arctic_hts) "
          "(set! hts_engine_params (append hts_engine_params (list (list \"-r\" 0.92))))",
    "ru": "(voice_msu_ru_nsh_clunits)",
}
VOICE_PACKAGES = ("festvox-us-slt-hts", "festvox-ru")
RATE = 22050
LOUDNESS_LUFS = loudness.VOICE_LUFS
PEAK_LIMIT_DB = -1.5  # a line that peaks higher at its loudness is a synthesis fault (a click), not speech
LEAD_SECONDS, TAIL_SECONDS = 0.05, 0.1  # a breath either side of the trimmed speech
QUALITY = 2


def settings():
    """Everything besides the text that decides how a line sounds (part of its input key)."""
    return (f"{VOICES} r{RATE} lufs{LOUDNESS_LUFS} peak{PEAK_LIMIT_DB} pad{LEAD_SECONDS},{TAIL_SECONDS} q{QUALITY}"
            f" mouth{envelope.FRAMES_PER_SECOND},{envelope.SILENCE_DB},{envelope.SMOOTHING}")


def tools():
    return [_festival_version(), packlib.tool_version(["sox", "--version"]),
            packlib.tool_version(["oggenc", "--version"])]


def _festival_version():
    # The voices are data packages: their versions are part of how a line sounds.
    voices = [packlib.tool_version(["dpkg-query", "-W", "-f=${Package} ${Version}\\n", package])
              for package in VOICE_PACKAGES]
    return " ".join([packlib.tool_version(["festival", "--version"])] + voices)


def speak(staging, source, lang, name, text):
    """Writes sounds/LANG/NAME.ogg and NAME.mouth below `staging`; `source` names the table row for errors."""
    out = os.path.join(staging, "sounds", lang, name + ".ogg")
    mouth = os.path.join(staging, "sounds", lang, name + ".mouth")
    work = os.path.join(staging, "work", "voice", lang, name)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    os.makedirs(work, exist_ok=True)
    raw, clean, level = (os.path.join(work, f) for f in ("raw.wav", "clean.wav", "level.wav"))
    festival.speak(VOICES[lang], text, raw, source)
    # Trim the silence the synthesiser leaves around the line, keep a short breath either side.
    packlib.run_tool(["sox", raw, "-b", "16", clean, "silence", "1", "0.01", "0.5%", "reverse", "silence", "1",
                      "0.01", "0.5%", "reverse", "rate", "-v", str(RATE), "pad", str(LEAD_SECONDS),
                      str(TAIL_SECONDS)], source)
    packlib.run_tool(["sox", clean, level, "gain", f"{_gain(clean, source):.2f}"], source)
    packlib.run_tool(["oggenc", "-Q", "-q", str(QUALITY), "-o", out, level], source)
    envelope.write(mouth, envelope.openness(level, source))


def _gain(wav, source):
    """The gain in dB that brings the line to LOUDNESS_LUFS, refused when that would put its peak over
    PEAK_LIMIT_DB."""
    measured = loudness.integrated(wav, source)
    if measured == float("-inf"):
        raise packlib.PackError(source, "the line is silent")
    gain = LOUDNESS_LUFS - measured
    peak = loudness.peak_db(wav, source) + gain
    if peak > PEAK_LIMIT_DB:
        raise packlib.PackError(source, f"at {LOUDNESS_LUFS:g} LUFS the line peaks at {peak:.1f} dBFS, over "
                                        f"{PEAK_LIMIT_DB:g}")
    return gain
