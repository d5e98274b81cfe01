"""Runs a built tool in a fresh folder per case and compares standard output,
standard error, exit status and the files left behind, byte for byte.

A tool's test script builds a list of Case rows and calls main(cases). One table
serves both systems: expected texts are written with LF line ends, and for a
Windows executable every LF that is not already part of a CR LF is expected as
CR LF."""

import dataclasses
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

TOOL = sys.argv[1] if len(sys.argv) > 1 else ""
EMULATOR = sys.argv[2:]  # e.g. wine, for a cross-built executable
IS_WINDOWS = TOOL.endswith(".exe")
UNDER_WINE = any("wine" in os.path.basename(arg) for arg in EMULATOR)
# The names a case's not_on may hold for the system the cases run on.
SYSTEM = {"posix"} if not IS_WINDOWS else {"windows", "wine"} if UNDER_WINE else {"windows"}
if "address" in os.environ.get("SRTKIT_SANITIZE", ""):
    SYSTEM.add("asan")
SEP = "\\" if IS_WINDOWS else "/"
# The code page of the narrow arguments a Windows tool gets (wine takes
# Windows-1252 for the C.UTF-8 locale the cases run in); POSIX passes bytes.
ARG_ENCODING = "cp1252" if IS_WINDOWS else "utf-8"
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
class Sparse:
    """A file of size NUL bytes that takes no room on the disk."""
    size: int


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
    exe_name: str = ""  # the copy's path in the folder, without ".exe"; the built name when empty
    unprivileged: bool = False  # run as a user who cannot write into the folder
    # With standard input held open: True, the tool must print all and then wait
    # for Enter; False, it must end without reading any. None: not checked.
    waits: bool = None
    address_limit: int = 0  # bytes of address space the tool may map; 0: no limit
    windows: dict = dataclasses.field(default_factory=dict)  # fields that differ on Windows
    # "posix", "windows", "wine" or "asan" -> why
    not_on: dict = dataclasses.field(default_factory=dict)


def native(text):
    """Expected bytes as the tool writes them: str is UTF-8, and on Windows each
    line end written is CR LF."""
    data = text.encode("utf-8") if isinstance(text, str) else text
    return re.sub(rb"(?<!\r)\n", b"\r\n", data) if IS_WINDOWS else data


def arg_bytes(text):
    """An argument as the tool sees it, for expected console output."""
    return text.encode(ARG_ENCODING)


# How the frame's failure cases end on Windows where the error comes from the system.
WINDOWS_INPUT_DIR = dict(stderr="Error opening input file: Permission denied\n")  # none opens
WINDOWS_OUTPUT_DIR = dict(stderr="Error creating output file: Permission denied\n")
# wine fails the read of /proc/self/mem with EINVAL.
WINDOWS_READ_ERROR = dict(stderr="Error reading input file: Invalid argument\n")
# wine deletes no link to a device (a Windows disk holds none), so it stays.
WINDOWS_DEVICE_LINK = dict(want={})
# A line longer than the memory allows, without eating a shared machine's memory:
# the tool may map 64 MiB; a small run maps less than 16.
ADDRESS_LIMIT = 64 << 20
LONGER_THAN_THE_LIMIT = Sparse(3 << 30)  # no line end in 3 GiB
NEEDS_ADDRESS_LIMIT = {
    "windows": "the limit is POSIX's setrlimit, and wine maps more than it allows at start",
    "asan": "AddressSanitizer reserves terabytes of address space for its shadow memory"}
NEEDS_UNWRITABLE_FOLDER = {"windows": "needs a folder its user cannot write to: POSIX permissions "
                                      "bind no root process, and wine runs only for its prefix's owner"}


def windows_too_long(stdout):
    """Windows refuses a path of 260 characters or more at once, as not found."""
    return dict(stdout=stdout, stderr="Error opening input file: No such file or directory\n")


def _make(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if isinstance(content, Symlink):
        os.symlink(content.target, path)
    elif isinstance(content, Dir):
        os.makedirs(path, exist_ok=True)
    elif isinstance(content, Sparse):
        with open(path, "wb") as f:
            f.truncate(content.size)
    else:
        with open(path, "wb") as f:
            f.write(content)


def run_case(case, folder):
    name = os.path.basename(TOOL)
    if case.exe_name:
        name = case.exe_name + (".exe" if IS_WINDOWS else "")
    exe = os.path.join(folder, name)
    os.makedirs(os.path.dirname(exe), exist_ok=True)
    shutil.copy(TOOL, exe)
    for name, content in case.files.items():
        _make(os.path.join(folder, name), content)
    prefix = list(EMULATOR)
    if case.unprivileged:
        os.chmod(folder, 0o555)
        if os.geteuid() == 0:
            prefix = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + prefix
    env = dict(os.environ, LC_ALL="C.UTF-8")
    limit = _address_limit(case.address_limit) if case.address_limit else None
    if case.waits is None:
        proc = subprocess.run(prefix + [exe] + case.argv, cwd=folder, input=case.stdin,
                              capture_output=True, env=env, timeout=60, preexec_fn=limit)
    else:
        proc = _run_holding_stdin(prefix + [exe] + case.argv, folder, env, case, limit)
    os.chmod(folder, 0o755)
    return proc


def _address_limit(size):
    """Run in the child before the tool starts: a memory-hungry case stays within size."""
    import resource  # POSIX only, as are the cases that use it

    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (size, size))
    return limit


def _run_holding_stdin(cmd, folder, env, case, limit=None):
    """Runs with standard input held open after case.stdin, so a wait for Enter blocks.
    Returns what subprocess.run would, with .waited telling whether the tool was
    still running after printing all its expected output."""
    proc = subprocess.Popen(cmd, cwd=folder, env=env, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=limit)
    proc.stdin.write(case.stdin)
    proc.stdin.flush()
    out = b""
    want = len(native(case.stdout))
    deadline = time.monotonic() + 60
    while len(out) < want and time.monotonic() < deadline:
        ready, _, _ = select.select([proc.stdout], [], [], 1)
        if ready:
            chunk = os.read(proc.stdout.fileno(), 65536)
            if not chunk:
                break
            out += chunk
    if case.waits:
        time.sleep(0.3)
        waited = proc.poll() is None
    else:
        try:
            proc.wait(timeout=30)
            waited = False
        except subprocess.TimeoutExpired:
            waited = True
    proc.stdin.close()
    proc.stdin = None
    rest, err = proc.communicate(timeout=60)
    result = subprocess.CompletedProcess(cmd, proc.returncode, out + rest, err)
    result.waited = waited
    return result


class EndToEnd(unittest.TestCase):
    """One test per case, added by main()."""

    maxDiff = None

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="e2e-")
        os.chmod(self.folder, 0o755)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def check(self, case):
        for system in sorted(SYSTEM & case.not_on.keys()):
            self.skipTest(f"not run on {system}: {case.not_on[system]}")
        if IS_WINDOWS:
            case = dataclasses.replace(case, **case.windows)
        folder = os.path.join(self.folder, "case")
        proc = run_case(case, folder)
        self.assertEqual(native(case.stdout), proc.stdout, "stdout")
        self.assertEqual(native(case.stderr), proc.stderr, "stderr")
        self.assertEqual(case.status, proc.returncode, "exit status")
        if case.waits is not None:
            self.assertEqual(case.waits, proc.waited, "waits for Enter")
        for name, want in case.want.items():
            path = os.path.join(folder, name)
            if want is None:
                self.assertFalse(os.path.lexists(path), f"{name} must not exist")
            else:
                with open(path, "rb") as f:
                    self.assertEqual(native(want), f.read(), name)


SRT_HINTS = ("Please drag and drop the srt file onto the EXE itself, not onto this screen.\n"
             "srtファイルをこの画面ではなく、EXE本体にドラッグ＆ドロップしてください。\n")
SRT_EXTENSION = "Files other than .srt and .txt.: {}\n"


def srt_tool_cases(title, suffix):
    """The frame's cases shared by the tools that take .srt and .txt files:
    every refusal and failure path, which end at once without waiting."""
    top = banner(title)

    def opened(name):
        return top + f"input_file: {name}\noutput_file: {name}{suffix}\n"

    long_name = "a" * (255 - len(suffix) + 1 - 4) + ".srt"  # only the output name is too long
    return [
        Case("no argument", [], top + SRT_HINTS, 1, waits=True),
        Case("capital extension", ["movie.SRT"], top + SRT_EXTENSION.format("movie.SRT"), 1,
             files={"movie.SRT": b"x\n"}, want={"movie.SRT" + suffix: None}, waits=False),
        Case("other extension", ["a.sub"], top + SRT_EXTENSION.format("a.sub"), 1,
             files={"a.sub": b"x\n"}, waits=False),
        Case("path without a dot", ["README"], top + SRT_EXTENSION.format("README"), 1,
             files={"README": b"x\n"}, want={"README" + suffix: None}, waits=False),
        Case("dot in the folder only", [f"old.clips{SEP}README"],
             top + SRT_EXTENSION.format(f"old.clips{SEP}README"), 1,
             files={"old.clips/README": b"x\n"}, waits=False),
        Case("missing input", ["gone.srt"], top, 1,
             stderr="Error opening input file: No such file or directory\n",
             want={"gone.srt" + suffix: None}, waits=False),
        Case("input is a directory", ["d.srt"], top, 1,
             stderr="Error opening input file: Is a directory\n", files={"d.srt": Dir()},
             want={"d.srt" + suffix: None}, waits=False, windows=WINDOWS_INPUT_DIR),
        Case("output name is a directory", ["a.srt"], opened("a.srt"), 1,
             stderr="Error creating output file: Is a directory\n",
             files={"a.srt": b"x\n", "a.srt" + suffix: Dir()}, waits=False,
             windows=WINDOWS_OUTPUT_DIR),
        Case("folder not writable", ["a.srt"], opened("a.srt"), 1,
             stderr="Error creating output file: Permission denied\n", files={"a.srt": b"x\n"},
             unprivileged=True, want={"a.srt" + suffix: None}, not_on=NEEDS_UNWRITABLE_FOLDER),
        Case("output name too long", [long_name], opened(long_name), 1,
             stderr="Error creating output file: File name too long\n", files={long_name: b"x\n"},
             windows=windows_too_long(top)),
        Case("disk full", ["a.srt"], opened("a.srt"), 1,
             stderr="Error writing output file: No space left on device\n",
             files={"a.srt": b"x\n", "a.srt" + suffix: Symlink("/dev/full")},
             want={"a.srt" + suffix: None}, waits=False, windows=WINDOWS_DEVICE_LINK),
        Case("input read error", ["mem.srt"], opened("mem.srt"), 1,
             stderr="Error reading input file: Input/output error\n",
             files={"mem.srt": Symlink("/proc/self/mem")}, want={"mem.srt" + suffix: None},
             waits=False, windows=WINDOWS_READ_ERROR),
        Case("line longer than the memory allows", ["big.srt"], opened("big.srt"), 1,
             stderr="Error reading input file: Cannot allocate memory\n",
             files={"big.srt": LONGER_THAN_THE_LIMIT}, want={"big.srt" + suffix: None},
             waits=False, address_limit=ADDRESS_LIMIT, not_on=NEEDS_ADDRESS_LIMIT),
        Case("only the first of two files", ["a.srt", "b.srt"], opened("a.srt") + EXIT_LINE, 0,
             files={"a.srt": b"a\n", "b.srt": b"b\n"}, want={"b.srt" + suffix: None}, waits=True),
        Case("existing output replaced", ["a.srt"], opened("a.srt") + EXIT_LINE, 0,
             files={"a.srt": b"a\n", "a.srt" + suffix: b"old" * 1000}, want={"a.srt" + suffix: b"a\n"}),
        Case("text file accepted", ["notes.txt"], opened("notes.txt") + EXIT_LINE, 0,
             files={"notes.txt": b"<b>n</b>\n"}, want={"notes.txt" + suffix: b"n\n"}),
    ]


def main(cases):
    if not TOOL:
        sys.exit(f"usage: {sys.argv[0]} TOOL [EMULATOR...]")
    for i, case in enumerate(cases):
        slug = "".join(c if c.isalnum() else "_" for c in case.name)
        setattr(EndToEnd, f"test_{i:02d}_{slug}", lambda self, case=case: self.check(case))
    unittest.main(module=__name__, argv=sys.argv[:1], verbosity=2)
