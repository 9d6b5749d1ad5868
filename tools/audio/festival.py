"""Speaks lines with the Festival speech synthesiser, one long-lived festival process per voice in each
worker of the stage: loading a voice (a unit-selection voice reads its whole database) costs far more than
speaking a short line, so a worker loads each voice once and then speaks every line it is given with it."""

import atexit
import os
import selectors
import subprocess
import time

import packlib

_DONE = "tovo-festival-done"
_TIMEOUT_SECONDS = 600.0  # a loaded machine can take minutes to load a voice
_sessions = {}


def _quote(text):
    """`text` as a Scheme string literal."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


class _Session:
    def __init__(self, setup):
        self.process = subprocess.Popen(["festival", "--pipe"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True, encoding="utf-8")
        self.setup_said = self.send(setup)

    def send(self, commands):
        """Runs Scheme `commands`; answers what festival said on its error output meanwhile."""
        try:
            self.process.stdin.write(f"{commands}\n(format stderr \"{_DONE}\\n\")\n")
            self.process.stdin.flush()
        except (BrokenPipeError, OSError):
            return None
        said = []
        deadline = time.monotonic() + _TIMEOUT_SECONDS
        with selectors.DefaultSelector() as selector:
            selector.register(self.process.stderr, selectors.EVENT_READ)
            while True:
                if not selector.select(timeout=max(0.0, deadline - time.monotonic())):
                    self.process.kill()
                    return None
                line = self.process.stderr.readline()
                if not line:
                    return None  # festival ended
                if line.strip() == _DONE:
                    return said
                said.append(line.strip())

    def close(self):
        try:
            self.process.stdin.close()
        except OSError:
            pass
        self.process.wait()


def _session(setup, source):
    session = _sessions.get(setup)
    if session is None or session.process.poll() is not None:
        session = _Session(setup)
        if session.setup_said is None:  # festival ended while loading: once more before giving up
            session.close()
            session = _Session(setup)
        # A voice that is not installed leaves festival speaking with its default voice: refuse instead.
        errors = [s for s in session.setup_said or [] if "ERROR" in s or "nbound" in s]
        if session.setup_said is None or errors:
            session.close()
            raise packlib.PackError(source, f"festival cannot set up the voice: {errors[-1] if errors else 'no answer'}"
                                    " (run scripts/setup)")
        _sessions[setup] = session
    return session


@atexit.register
def _close_all():
    for session in _sessions.values():
        session.close()
    _sessions.clear()


def speak(setup, text, wav, source):
    """Writes `text` spoken by the voice that the Scheme `setup` selects to the WAV file `wav`; a failure
    becomes a PackError on `source` with festival's last words."""
    if os.path.exists(wav):
        os.remove(wav)
    command = f"(utt.save.wave (utt.synth (Utterance Text {_quote(text)})) {_quote(wav)} 'riff)"
    said = None
    for _ in range(2):  # a festival that ended or stalled mid-line gets one fresh process before giving up
        said = _session(setup, source).send(command)
        if said is not None:
            break
        _sessions.pop(setup).close()
    if said is None:
        raise packlib.PackError(source, "festival failed: it ended or stopped answering")
    if not os.path.isfile(wav) or os.path.getsize(wav) <= 44:
        errors = [s for s in said if s]
        raise packlib.PackError(source, f"festival failed: {errors[-1] if errors else 'no speech written'}")
