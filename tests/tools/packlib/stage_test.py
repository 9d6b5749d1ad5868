#!/usr/bin/python3
"""The runner every pack stage goes through, on a stage of its own written here: one output per line of a
three-line source. An unchanged source rebuilds nothing, a changed line only its output, a removed line
takes its output along; bad input of every kind ends the stage with one line and leaves the pack as it
was; and the project's stages are all tools/NAME/build.py and write no bytecode next to themselves."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
TOOLS = os.path.join(ROOT, "tools")
STAGES = ("skeletons", "audio", "scenes")

STAGE_SCRIPT = f'''"""A stage of one text file per line "NAME TEXT" of lines.txt."""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, {TOOLS!r})
import packlib


def write(staging, name, text):
    if text == "explode":
        raise packlib.PackError(name, "cannot be drawn")
    if text == "nothing":
        return
    os.makedirs(os.path.join(staging, "out"), exist_ok=True)
    with open(os.path.join(staging, "out", name + ".txt"), "w") as f:
        f.write(text)


def plan(stage, resources):
    source = os.path.join(resources, "lines.txt")
    for number, row in enumerate(packlib.read_lines(source), 1):
        name, _, text = row.partition(" ")
        if not text:
            packlib.fail(f"{{source}}:{{number}}", "expected NAME TEXT")
        stage.add(packlib.Job(name, packlib.hash_inputs(texts=[text]), [f"out/{{name}}.txt"], write, (name, text)))


packlib.main("lines", __doc__, plan, tools=os.environ.get("STAGE_TOOLS", "sh").split())
'''


def tree(folder):
    """Relative path -> content of every file below `folder`."""
    out = {}
    for base, _, files in os.walk(folder):
        for name in files:
            with open(os.path.join(base, name)) as f:
                out[os.path.relpath(os.path.join(base, name), folder)] = f.read()
    return out


class StageRunnerTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="packlib-test-")
        self.script = os.path.join(self.tmp, "stage.py")
        with open(self.script, "w") as f:
            f.write(STAGE_SCRIPT)
        self.resources = os.path.join(self.tmp, "resources")
        os.makedirs(self.resources)
        self.pack = os.path.join(self.tmp, "pack")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def run_stage(self, lines, tools="sh"):
        if lines is None:
            os.remove(os.path.join(self.resources, "lines.txt"))
        else:
            with open(os.path.join(self.resources, "lines.txt"), "w") as f:
                f.write("".join(line + "\n" for line in lines))
        return subprocess.run([sys.executable, self.script, "--pack", self.pack, "--resources", self.resources,
                               "--workers", "2"], capture_output=True, text=True,
                              env=dict(os.environ, STAGE_TOOLS=tools))

    def test_rebuilds_what_changed_and_prunes_what_the_source_no_longer_names(self):
        steps = [
            # (lines, progress, removed, the outputs afterwards)
            (["a one", "b two", "c three"], "3 of 3", [], {"a": "one", "b": "two", "c": "three"}),
            (["a one", "b two", "c three"], "0 of 3", [], {"a": "one", "b": "two", "c": "three"}),
            (["a one", "b TWO", "c three"], "1 of 3", [], {"a": "one", "b": "TWO", "c": "three"}),
            (["a one", "c three"], "0 of 2", ["b"], {"a": "one", "c": "three"}),
            (["a one", "b TWO", "c three"], "1 of 3", [], {"a": "one", "b": "TWO", "c": "three"}),
        ]
        for number, (lines, progress, removed, outputs) in enumerate(steps, 1):
            with self.subTest(step=number):
                run = self.run_stage(lines)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stderr, "")
                self.assertRegex(run.stdout, rf"(?m)^pack lines: {progress} rebuilt in [\d.]+ s$")
                for name in removed:
                    self.assertIn(f"pack lines: removed out/{name}.txt, which the sources no longer name", run.stdout)
                self.assertEqual(tree(os.path.join(self.pack, "res")),
                                 {f"out/{k}.txt": v for k, v in outputs.items()})
                self.assertEqual(sorted(os.listdir(os.path.join(self.pack, ".stamps", "lines"))),
                                 sorted(f"{k}.stamp" for k in outputs))

    def test_bad_input_ends_the_stage_with_one_line_and_keeps_the_pack(self):
        good = ["a one", "b two", "c three"]
        self.assertEqual(self.run_stage(good).returncode, 0)
        before = tree(os.path.join(self.pack, "res"))
        cases = [
            # (what, lines, tools, the one line)
            ("a line the plan refuses", ["a one", "b", "c three"], "sh", "lines.txt:2: expected NAME TEXT"),
            ("a job that refuses its input", ["a one", "b explode", "c 3"], "sh", "pack: b: cannot be drawn"),
            ("a job that writes nothing", ["a one", "b nothing", "c 3"], "sh", "b: generator wrote no out/b.txt"),
            ("a missing tool", good, "sh no-such-tool", "pack: no-such-tool: tool not installed"),
            ("a missing source", None, "sh", "lines.txt: cannot be read"),
        ]
        for what, lines, tools, expected in cases:
            with self.subTest(what):
                run = self.run_stage(lines, tools)
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertEqual(len(run.stderr.splitlines()), 1, run.stderr)
                self.assertTrue(run.stderr.startswith("pack: "), run.stderr)
                self.assertIn(expected, run.stderr)
                self.assertEqual(tree(os.path.join(self.pack, "res")), before, "the pack changed")
                self.assertEqual(os.listdir(os.path.join(self.pack, ".staging")), [], "staging left behind")
        self.assertRegex(self.run_stage(good).stdout, r"pack lines: 0 of 3 rebuilt")

    def test_every_stage_is_tools_name_build_py_and_leaves_no_bytecode(self):
        copy = os.path.join(self.tmp, "tools")
        shutil.copytree(os.path.join(TOOLS, "packlib"), os.path.join(copy, "packlib"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        env = {k: v for k, v in os.environ.items() if k != "PYTHONDONTWRITEBYTECODE"}
        for name in STAGES:
            with self.subTest(name):
                shutil.copytree(os.path.join(TOOLS, name), os.path.join(copy, name),
                                ignore=shutil.ignore_patterns("__pycache__"))
                # --help imports every module of the stage, then stops.
                run = subprocess.run([sys.executable, os.path.join(copy, name, "build.py"), "--help"],
                                     capture_output=True, text=True, env=env)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn("--pack PACK", run.stdout)
                self.assertIn("--workers WORKERS", run.stdout)
                caches = [base for base, dirs, _ in os.walk(copy) if "__pycache__" in dirs]
                self.assertEqual(caches, [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
