"""Renders one theme tune from ABC text: abc2midi, FluidSynth with the General MIDI font, a seamless loop."""

import os

import loudness
import packlib

from midi import MidiError, split_notes, timing

SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
RATE = 44100
SYNTH_GAIN = 0.4
LOUDNESS_LUFS = loudness.VOICE_LUFS - loudness.MUSIC_UNDER_VOICE_LU
PEAK_LIMIT_DB = -1.0
QUALITY = 3
MIN_SECONDS, MAX_SECONDS = 30.0, 60.0
RENDER_PARTS = 2  # synthesiser processes per tune, side by side


def settings():
    return (f"{SOUND_FONT} r{RATE} g{SYNTH_GAIN} lufs{LOUDNESS_LUFS} peak{PEAK_LIMIT_DB} q{QUALITY} {MIN_SECONDS}-{MAX_SECONDS}"
            f" parts{RENDER_PARTS}")


def tools():
    return [packlib.tool_version(["abc2midi", "-ver"]), packlib.tool_version(["fluidsynth", "--version"]),
            packlib.tool_version(["sox", "--version"]), packlib.tool_version(["oggenc", "--version"])]


def _abc_errors(output):
    return [line.strip() for line in output.splitlines() if line.lstrip().startswith("Error")]


def render(staging, source, name):
    """Writes music/NAME.ogg below `staging` from the ABC file `source`."""
    out = os.path.join(staging, "music", name + ".ogg")
    work = os.path.join(staging, "work", "music", name)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    os.makedirs(work, exist_ok=True)
    mid, wav = os.path.join(work, "tune.mid"), os.path.join(work, "tune.wav")
    head, tail, loop = (os.path.join(work, f) for f in ("head.wav", "tail.wav", "loop.wav"))

    log = packlib.run_tool(["abc2midi", source, "-o", mid], source)
    errors = _abc_errors(log)
    if errors or not os.path.isfile(mid):
        raise packlib.PackError(source, errors[0] if errors else "abc2midi wrote no MIDI file")
    try:
        t = timing(mid)
    except (OSError, MidiError) as e:
        raise packlib.PackError(source, f"abc2midi wrote a broken MIDI file ({e})")
    if t.last_note_tick == 0:
        raise packlib.PackError(source, "the tune has no notes")
    if t.last_note_tick % t.bar_ticks:
        beats = t.last_note_tick / t.division
        raise packlib.PackError(source, f"the tune must end on a bar line (its last note ends on beat {beats:g})")
    seconds = t.seconds(t.last_note_tick)
    if not MIN_SECONDS <= seconds <= MAX_SECONDS:
        raise packlib.PackError(source, f"the tune lasts {seconds:.1f} s, not {MIN_SECONDS:g} to {MAX_SECONDS:g} s")

    # A synthesiser renders on one core: the notes go to RENDER_PARTS files rendered side by side and
    # mixed at unit gain, which sounds as one render (within a few 16-bit steps at the loudest).
    with open(mid, "rb") as f:
        parts = split_notes(f.read(), RENDER_PARTS)
    part_mids = [os.path.join(work, f"part-{i}.mid") for i in range(len(parts))]
    part_wavs = [os.path.join(work, f"part-{i}.wav") for i in range(len(parts))]
    for path, data in zip(part_mids, parts):
        with open(path, "wb") as f:
            f.write(data)
    # Only the samples of the instruments played are read from the sound font (the same render).
    packlib.run_tools([["fluidsynth", "-n", "-i", "-q", "-o", "synth.dynamic-sample-loading=1", "-g",
                        str(SYNTH_GAIN), "-r", str(RATE), "-F", w, SOUND_FONT, m]
                       for m, w in zip(part_mids, part_wavs)], source)
    if len(part_wavs) == 1:
        os.replace(part_wavs[0], wav)
    else:
        packlib.run_tool(["sox", "-m"] + [arg for w in part_wavs for arg in ("-v", "1", w)] + [wav], source)
    # The loop: the tune's own length, with the ringing past its end folded onto its start, so that the
    # last sample runs on into the first exactly as the notes would ring into the next pass.
    length = round(seconds * RATE)
    rendered = int(packlib.run_tool(["soxi", "-s", wav], source).strip() or 0)
    if rendered < length:
        raise packlib.PackError(source, f"fluidsynth rendered {rendered} of {length} samples")
    packlib.run_tool(["sox", wav, head, "trim", "0", f"{length}s"], source)
    if rendered > length:
        packlib.run_tool(["sox", wav, tail, "trim", f"{length}s"], source)
        packlib.run_tool(["sox", "-m", "-v", "1", head, "-v", "1", tail, loop], source)
    else:
        os.replace(head, loop)
    level = os.path.join(work, "level.wav")
    packlib.run_tool(["sox", loop, level, "gain", f"{_level_gain(loop, source):.2f}"], source)
    packlib.run_tool(["oggenc", "-Q", "-q", str(QUALITY), "-o", out, level], source)


def _level_gain(wav, source):
    """The gain in dB that brings the tune to LOUDNESS_LUFS (as the game plays it, mono) without letting its
    peak pass PEAK_LIMIT_DB."""
    measured = loudness.integrated(wav, source)
    if measured == float("-inf"):
        raise packlib.PackError(source, "the tune renders as silence")
    return min(LOUDNESS_LUFS - measured, PEAK_LIMIT_DB - loudness.peak_db(wav, source))
