"""The seven weekday programmes played through by the real game, headless in virtual time, in both
languages: each run's mixed audio (out/audio.wav) and trace, for the figures measured over them."""

import concurrent.futures
import datetime
import json
import os
import subprocess
import tempfile

GAME = "@PROJECT_BINARY_DIR@/tovosport"
PACK = "@TOVO_PACK_DIR@"
DAYS = ("sc-01-cat", "sc-02-rabbit", "sc-03-fox", "sc-04-koala", "sc-05-panda", "sc-06-dog", "sc-07-tiger")
LANGUAGES = ("ru", "en")
PLAY_AT = 1.0
# The longest programme (275 s), then the selector the game returns to, with its start sound.
SECONDS = PLAY_AT + 275 + 8


class Run:
    def __init__(self, level, lang, out):
        self.level, self.lang, self.out = level, lang, out
        self.wav = os.path.join(out, "audio.wav")
        self.trace = os.path.join(out, "trace.jsonl")

    def trace_lines(self):
        with open(self.trace, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]


def _play(tmp, level, lang):
    folder = os.path.join(tmp, f"{level}-{lang}")
    data = os.path.join(folder, "data")
    os.makedirs(data)
    # Both ad stamps hold today, so no ad stands in the way (the weekday number the game stamps, UTC).
    today = datetime.datetime.now(datetime.timezone.utc).isoweekday() % 7 + 1
    with open(os.path.join(data, "UserDefault.json"), "w") as f:
        json.dump({"format": "tovosport-user-defaults", "version": 1,
                   "values": {"firstAdsDate": {"int": today}, "endAdsDate": {"int": today}}}, f)
    script = os.path.join(folder, "script.txt")
    with open(script, "w") as f:
        f.write(f"at {PLAY_AT} tap-node sc-igm-play-btn\nat {SECONDS} quit\n")
    out = os.path.join(folder, "out")
    env = dict(os.environ, TZ="UTC", TOVO_HEADLESS="1", LP_NUM_THREADS="1")
    done = subprocess.run([GAME, "--headless", "--resources", PACK, "--data-dir", data, "--out", out,
                           "--script", script, "--start", level, "--lang", lang],
                          env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"{level} ({lang}) exited with {done.returncode}: {done.stdout[-400:]}")
    return Run(level, lang, out)


def play_all(tmp):
    """Every programme in both languages, four games at a time; the runs in the order of DAYS."""
    if not os.path.exists(os.path.join(PACK, "res", "sc-01-cat.csb")):
        raise RuntimeError(f"the resource pack is not built ({PACK})")
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        futures = [pool.submit(_play, tmp, level, lang) for level in DAYS for lang in LANGUAGES]
        return [f.result() for f in futures]


def temporary_folder():
    return tempfile.TemporaryDirectory(prefix="bench-programmes-")
