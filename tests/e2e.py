"""Runs a built tool in a fresh folder per case and compares standard output,
standard error, exit status and the files left behind, byte for byte.

A tool's test script builds a list of Case rows and calls main(cases)."""

import dataclasses
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOL = sys.argv[1] if len(sys.argv) > 1 else ""
EMULATOR = sys.argv[2:]  # e.g. wine, for a cross-built executable
IS_WINDOWS = TOOL.endswith(".exe")
MAKER_URL = os.environ.get("MAKER_URL", "https://morrowick.example/")


def banner(title):
    return f"{title}\n--- morrowick 2026 ---\n--- {MAKER_URL} ---\n\n"


EXIT_LINE = "\n--- Exit (Press Enter Key) ---\n"


@dataclasses.dataclass
class Symlink:
    target: str


@dataclasses.dataclass
class Dir:
    pass


@dataclasses.dataclass
class Case:
    name: str
    argv: list
    stdout: str
    status: int
    stderr: str = ""
    stdin: bytes = b""
    files: dict = dataclasses.field(default_factory=dict)  # name -> bytes, Symlink or Dir
    want: dict = dataclasses.field(default_factory=dict)  # name -> bytes, or None: must not exist
    exe_name: str = ""  # the copy's name; the built name when empty
    unprivileged: bool = False  # run as a user who cannot write into the folder


def _make(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if isinstance(content, Symlink):
        os.symlink(content.target, path)
    elif isinstance(content, Dir):
        os.makedirs(path, exist_ok=True)
    else:
        with open(path, "wb") as f:
            f.write(content)


def run_case(case, folder):
    exe = os.path.join(folder, case.exe_name or os.path.basename(TOOL))
    os.makedirs(folder)
    shutil.copy(TOOL, exe)
    for name, content in case.files.items():
        _make(os.path.join(folder, name), content)
    prefix = list(EMULATOR)
    if case.unprivileged:
        os.chmod(folder, 0o555)
        if os.geteuid() == 0:
            prefix = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + prefix
    env = dict(os.environ, LC_ALL="C.UTF-8")
    proc = subprocess.run(prefix + [exe] + case.argv, cwd=folder, input=case.stdin,
                          capture_output=True, env=env, timeout=60)
    os.chmod(folder, 0o755)
    return proc


class EndToEnd(unittest.TestCase):
    """One test per case, added by main()."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="e2e-")
        os.chmod(self.folder, 0o755)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def check(self, case):
        folder = os.path.join(self.folder, "case")
        proc = run_case(case, folder)
        self.assertEqual(case.stdout, proc.stdout.decode("utf-8", "replace"), "stdout")
        self.assertEqual(case.stderr, proc.stderr.decode("utf-8", "replace"), "stderr")
        self.assertEqual(case.status, proc.returncode, "exit status")
        for name, want in case.want.items():
            path = os.path.join(folder, name)
            if want is None:
                self.assertFalse(os.path.lexists(path), f"{name} must not exist")
            else:
                with open(path, "rb") as f:
                    self.assertEqual(want, f.read(), name)


def main(cases):
    if not TOOL:
        sys.exit(f"usage: {sys.argv[0]} TOOL [EMULATOR...]")
    for i, case in enumerate(cases):
        slug = "".join(c if c.isalnum() else "_" for c in case.name)
        setattr(EndToEnd, f"test_{i:02d}_{slug}", lambda self, case=case: self.check(case))
    unittest.main(module=__name__, argv=sys.argv[:1], verbosity=2)
