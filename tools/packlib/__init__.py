"""Shared machinery of the resource-pack generators (standard library only).

A generator stage builds a set of outputs under PACK/res from text sources. Every output group (a job)
is keyed by a hash of its inputs; an unchanged key redoes nothing, from whichever build tree runs it.
Every stage is a script tools/NAME/build.py whose only entry is `main`:

    import packlib

    def plan(stage, resources):                                   # adds the jobs; raises PackError
        key = packlib.hash_inputs(files=[...], texts=[...])       # sources + generator code + tool versions
        stage.add(packlib.Job(name, key, outputs=["spine/cat.json", ...], func=build_cat, args=(...)))

    packlib.main("skeletons", __doc__, plan, tools=["rsvg-convert"])

- `main` reads the stage's arguments (--pack, --resources, --workers), checks that the tools are
  installed, holds the pack's locks and PACK/.staging/NAME/ while `plan` adds the jobs, runs the stale
  ones, installs them and prunes. Bad input anywhere (a `PackError`, raised by the parsers, the jobs and
  the helpers here) ends it with one line "pack: FILE: WHAT" on stderr and status 1: PACK/res keeps the
  previous pack, and the failed job's stamp is not written, so the next run tries again.
- `Job.func(staging_dir, *args)` runs in a worker process and writes each of `outputs` (paths relative
  to PACK/res) below `staging_dir` (also relative to it).
- `Stage.run()` runs the stale jobs in a process pool, prints one progress line for the stage, and only
  when every job succeeded moves the outputs into PACK/res by rename and records their stamps; then it
  removes the outputs of this stage's earlier jobs that are no longer added (a source deleted or
  renamed), one line each, so that the pack holds exactly what the sources make.
- `require_tool(name)` raises when a command-line tool is missing; `tool_version(cmd)` gives a version
  text to put into a key; `fail(path, what)` raises the PackError of one bad input.

Locks: a stage holds PACK/.lock shared and PACK/.lock-NAME exclusive for its lifetime, so two builds
running the same stage at once take turns, while different stages (whose outputs never overlap) run side
by side; whatever needs the whole pack quiet takes PACK/.lock exclusive.
"""

import argparse
import concurrent.futures
import fcntl
import hashlib
import json
import os
import shutil
import subprocess
import sys
import time

__all__ = ["PackError", "Job", "Stage", "main", "hash_inputs", "require_tool", "tool_version", "fail", "run_tool",
           "run_tools", "load_json", "read_lines"]

# The project's text sources, the default of every stage's --resources.
RESOURCES = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "resources")


class PackError(Exception):
    """Bad input: `path` names the file, `what` says what is wrong with it."""

    def __init__(self, path, what):
        super().__init__(f"{path}: {what}")
        self.path = str(path)
        self.what = what


def fail(path, what):
    """Raises the PackError of one bad input; `main` reports it and stops the stage."""
    raise PackError(path, what)


def hash_inputs(files=(), texts=()):
    """A hex digest of the contents (and names) of `files` and of the strings in `texts`."""
    # Files are taken by name and content, in an order that does not depend on where the tree stands, so
    # that every checkout and every copy of the sources gives the same key.
    entries = []
    for f in files:
        try:
            with open(f, "rb") as src:
                entries.append((os.path.basename(str(f)), hashlib.sha256(src.read()).hexdigest()))
        except OSError as e:
            fail(f, f"cannot be read ({e.strerror})")
    h = hashlib.sha256()
    for name, digest in sorted(entries):
        h.update(name.encode() + b"\0" + digest.encode() + b"\0")
    for t in texts:
        h.update(str(t).encode() + b"\0")
    return h.hexdigest()


def read_lines(path):
    """The lines of the UTF-8 text file `path`; a PackError when it cannot be read."""
    try:
        with open(path, encoding="utf-8") as f:
            return f.read().splitlines()
    except (OSError, UnicodeDecodeError) as e:
        fail(path, f"cannot be read ({e})")


def load_json(path):
    """The parsed JSON object of `path`; a PackError naming the file (and the line) when it cannot be read,
    does not parse or is not one object."""
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        raise PackError(path, f"cannot be read ({e.strerror})")
    try:
        data = json.loads(text)
    except json.JSONDecodeError as e:
        raise PackError(path, f"line {e.lineno} column {e.colno}: {e.msg}")
    if not isinstance(data, dict):
        raise PackError(path, "must hold one JSON object")
    return data


def require_tool(name):
    """The full path of command `name`; a PackError when it is not installed."""
    path = shutil.which(name)
    if not path:
        fail(name, "tool not installed (run scripts/setup)")
    return path


_versions = {}


def tool_version(cmd):
    """The first line that `cmd` (a list, e.g. ["rsvg-convert", "--version"]) prints; cached."""
    key = tuple(cmd)
    if key not in _versions:
        require_tool(cmd[0])
        out = subprocess.run(cmd, capture_output=True, text=True)
        text = (out.stdout or out.stderr).strip().splitlines()
        _versions[key] = text[0] if text else ""
    return _versions[key]


def _check_tool(cmd, returncode, out, err, source):
    if returncode != 0:
        lines = (err or out).strip().splitlines()
        raise PackError(source, f"{os.path.basename(cmd[0])} failed: {lines[-1] if lines else returncode}")
    return out


def run_tool(cmd, source):
    """Runs a command (list); a failure becomes a PackError on `source` with the tool's last line."""
    out = subprocess.run(cmd, capture_output=True, text=True)
    return _check_tool(cmd, out.returncode, out.stdout, out.stderr, source)


def run_tools(cmds, source):
    """Runs commands (lists) side by side; the first that fails becomes a PackError as in run_tool."""
    procs = [subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True) for cmd in cmds]
    outputs = [proc.communicate() for proc in procs]
    return [_check_tool(cmd, proc.returncode, out, err, source)
            for cmd, proc, (out, err) in zip(cmds, procs, outputs)]


class Job:
    """One group of outputs built together from one input key. A `long` job takes many times as long as
    the others (a whole tune through a synthesiser): the stage starts it first and lets it keep its core."""

    def __init__(self, name, key, outputs, func, args=(), long=False):
        self.name = name
        self.key = key
        self.outputs = list(outputs)
        self.func = func
        self.args = tuple(args)
        self.long = long


# The niceness of the workers of the ordinary jobs: the long jobs (started first, and the last to end)
# keep their cores while the many short ones of every stage share the rest.
_SHORT_JOB_NICENESS = 10


def _yield_to_long_jobs():
    try:
        os.nice(_SHORT_JOB_NICENESS)
    except OSError:
        pass


def _run_job(func, staging, args):
    try:
        func(staging, *args)
        return None
    except PackError as e:
        return (e.path, e.what)
    except Exception as e:  # a generator bug still names the job's first argument
        return (str(args[0]) if args else "?", f"{type(e).__name__}: {e}")


def _stop(pool, futures):
    """Ends a failing stage at once: pending jobs are dropped and running ones killed (their outputs are
    only in the staging folder, which goes with the stage), so the one error line is not held back until
    every other job has finished."""
    for f in futures:
        f.cancel()
    for process in list(getattr(pool, "_processes", {}).values()):  # no public way to stop a running job
        process.terminate()
    # With its workers gone the pool's manager finishes at once; waiting for it here keeps the interpreter's
    # exit from writing to the pool's closed pipes.
    pool.shutdown(wait=True, cancel_futures=True)


class Stage:
    """A context that holds the pack lock and the stage's staging folder for its lifetime."""

    def __init__(self, name, pack_dir, workers=None):
        self.name = name
        self.pack = os.path.abspath(pack_dir)
        self.res = os.path.join(self.pack, "res")
        self.staging = os.path.join(self.pack, ".staging", name)
        self.stamps = os.path.join(self.pack, ".stamps", name)
        self.workers = workers or min(15, os.cpu_count() or 1)
        self.jobs = []
        self._locks = []

    def __enter__(self):
        os.makedirs(self.pack, exist_ok=True)
        for name, mode in ((".lock", fcntl.LOCK_SH), (".lock-" + self.name, fcntl.LOCK_EX)):
            lock = open(os.path.join(self.pack, name), "a")
            fcntl.flock(lock, mode)
            self._locks.append(lock)
        shutil.rmtree(self.staging, ignore_errors=True)
        os.makedirs(self.staging)
        os.makedirs(self.stamps, exist_ok=True)
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.staging, ignore_errors=True)
        for lock in reversed(self._locks):
            fcntl.flock(lock, fcntl.LOCK_UN)
            lock.close()
        self._locks = []
        return False

    def add(self, job):
        self.jobs.append(job)

    def _stamp_path(self, job):
        return os.path.join(self.stamps, job.name.replace("/", "__") + ".stamp")

    def is_current(self, job):
        try:
            with open(self._stamp_path(job)) as f:
                if f.readline().strip() != job.key:
                    return False
        except OSError:
            return False
        return all(os.path.exists(os.path.join(self.res, o)) for o in job.outputs)

    def run(self):
        start = time.monotonic()
        stale = [j for j in self.jobs if not self.is_current(j)]
        if stale:
            long_jobs = [j for j in stale if j.long]
            short_jobs = [j for j in stale if not j.long]
            pools, submitted = [], []
            try:
                for jobs, init in ((long_jobs, None), (short_jobs, _yield_to_long_jobs)):
                    if not jobs:
                        continue
                    workers = min(self.workers, len(jobs))
                    pool = concurrent.futures.ProcessPoolExecutor(max_workers=workers, initializer=init)
                    pools.append(pool)
                    submitted += [(j, pool.submit(_run_job, j.func, self.staging, j.args)) for j in jobs]
                futures = [f for _, f in submitted]
                for job, fut in submitted:
                    try:
                        error = fut.result()
                    except concurrent.futures.process.BrokenProcessPool:
                        error = (job.name, "the generator's worker process died")
                    if error:
                        for pool in pools:
                            _stop(pool, futures)
                        fail(*error)
            finally:
                for pool in pools:
                    pool.shutdown(wait=True)
            for job in stale:
                for o in job.outputs:
                    if not os.path.isfile(os.path.join(self.staging, o)):
                        fail(job.name, f"generator wrote no {o}")
            self._install(stale)
        self._prune()
        took = time.monotonic() - start
        print(f"pack {self.name}: {len(stale)} of {len(self.jobs)} rebuilt in {took:.1f} s", flush=True)
        return stale

    def _install(self, jobs):
        # Each output appears whole (rename within one file system); stamps follow their outputs.
        for job in jobs:
            for o in job.outputs:
                dst = os.path.join(self.res, o)
                os.makedirs(os.path.dirname(dst), exist_ok=True)
                os.replace(os.path.join(self.staging, o), dst)
            tmp = self._stamp_path(job) + ".tmp"
            with open(tmp, "w") as f:
                f.write(job.key + "\n" + "".join(o + "\n" for o in job.outputs))
            os.replace(tmp, self._stamp_path(job))

    def _prune(self):
        # A stamp names its outputs after the key; stamps of jobs no longer added lose their outputs.
        wanted = {os.path.basename(self._stamp_path(j)) for j in self.jobs}
        for name in sorted(os.listdir(self.stamps)):
            if not name.endswith(".stamp") or name in wanted:
                continue
            path = os.path.join(self.stamps, name)
            with open(path) as f:
                outputs = [line.strip() for line in f.readlines()[1:] if line.strip()]
            for o in outputs:
                target = os.path.join(self.res, o)
                if os.path.normpath(target).startswith(self.res + os.sep) and os.path.isfile(target):
                    os.remove(target)
                    print(f"pack {self.name}: removed {o}, which the sources no longer name", flush=True)
            os.remove(path)


def main(name, doc, plan, tools=()):
    """The entry of stage `name` (see the module's text): arguments, tool check, plan, run, prune, and one
    line for bad input. `doc` is the stage script's own text, its first line the --help summary."""
    parser = argparse.ArgumentParser(description=doc.strip().splitlines()[0])
    parser.add_argument("--pack", required=True, help="the pack root (holds res/)")
    parser.add_argument("--resources", default=RESOURCES, help="the text sources (default: the project's resources/)")
    parser.add_argument("--workers", type=int, default=None, help="worker processes (default: one a core, at most 15)")
    args = parser.parse_args()
    try:
        for tool in tools:
            require_tool(tool)
        with Stage(name, args.pack, workers=args.workers) as stage:
            plan(stage, os.path.abspath(args.resources))
            stage.run()
    except PackError as e:
        print(f"pack: {e.path}: {e.what}", file=sys.stderr, flush=True)
        raise SystemExit(1)
