"""Runs a built tool in a fresh folder per case and compares standard output,
standard error, exit status and the files left behind, byte for byte.

A tool's test script builds a list of Case rows and calls main(cases). One table
serves both systems: expected texts are written with LF line ends, and for a
Windows executable every LF that is not already part of a CR LF is expected as
CR LF."""

import dataclasses
import locale
import os
import re
import select
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unicodedata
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
# The locale the tools run in. Under wine it sets the system's ANSI code page,
# in which a Windows tool shows its argument: 1252 for C.UTF-8, 932 for
# ja_JP.UTF-8. POSIX passes the bytes of the name.
LOCALE = os.environ.get("E2E_LOCALE", "C.UTF-8")
ARG_ENCODING = {"C.UTF-8": "cp1252", "ja_JP.UTF-8": "cp932"}[LOCALE] if IS_WINDOWS else "utf-8"
# The banner's web address is a build setting; ctest passes the configured one.
MAKER_URL = os.environ["MAKER_URL"]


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
class Hardlink:
    target: str  # a name made before this one


@dataclasses.dataclass
class ReadOnly:
    data: bytes


@dataclasses.dataclass
class WithMode:
    """A file's bytes and its permission bits; as a wanted file, both are
    compared (POSIX cases only: Windows has no such bits)."""
    data: bytes
    mode: int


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
    # With waits: the run is ended at its wait by this signal on POSIX, killed on Windows.
    ended_by: int = 0
    closed: tuple = ()  # standard descriptors closed when the tool starts
    console_gone: bool = False  # standard output is a pipe that nobody reads any more
    address_limit: int = 0  # bytes of address space the tool may map; 0: no limit
    umask: int = None  # the tool's file mode creation mask; None: the harness's own
    # Standard error goes into the pipe of standard output, and stdout then stderr
    # are expected there as one text: what a console or a log shows. Not with waits.
    merged: bool = False
    windows: dict = dataclasses.field(default_factory=dict)  # fields that differ on Windows
    # "posix", "windows", "wine" or "asan" -> why
    not_on: dict = dataclasses.field(default_factory=dict)


def native(text):
    """Expected bytes as the tool writes them: str is UTF-8, and on Windows each
    line end written is CR LF."""
    data = text.encode("utf-8") if isinstance(text, str) else text
    return re.sub(rb"(?<!\r)\n", b"\r\n", data) if IS_WINDOWS else data


def arg_bytes(text):
    """An argument as the tool shows it. Windows converts it to its code page as
    it makes the narrow arguments: a letter the code page lacks becomes its plain
    letter where there is one (best fit: é gives e in code page 932), anything
    else one "?" for each UTF-16 unit."""
    if not IS_WINDOWS:
        return text.encode(ARG_ENCODING)
    out = b""
    for c in text:
        try:
            out += c.encode(ARG_ENCODING)
        except UnicodeEncodeError:
            plain = unicodedata.normalize("NFKD", c)[0]
            out += plain.encode() if plain.isascii() else b"?" * (len(c.encode("utf-16-le")) // 2)
    return out


# How the frame's failure cases end on Windows where the error comes from the system.
# A file name beyond 255 characters is refused by the system, whose error the
# runtime reports as not found.
WINDOWS_NAME_TOO_LONG = dict(stderr="Error creating output file: No such file or directory\n")
# wine fails the read of /proc/self/mem with EINVAL.
WINDOWS_READ_ERROR = dict(stderr="Error reading input file: Invalid argument\n")
# Its own cmd too, with status 0 or 1.
WINE_CLOSED_CONSOLE = {"wine": "wine ends a program started without descriptors 0 and 1 "
                               "at its first console write"}
# A line longer than the memory allows, without eating a shared machine's memory:
# the tool may map 64 MiB; a small run maps less than 16.
ADDRESS_LIMIT = 64 << 20
LONGER_THAN_THE_LIMIT = Sparse(3 << 30)  # no line end in 3 GiB
NEEDS_ADDRESS_LIMIT = {
    "windows": "the limit is POSIX's setrlimit, and wine maps more than it allows at start",
    "asan": "AddressSanitizer reserves terabytes of address space for its shadow memory"}
NEEDS_UNWRITABLE_FOLDER = {"windows": "needs a folder its user cannot write to: POSIX permissions "
                                      "bind no root process, and wine runs only for its prefix's owner"}
NEEDS_READ_ONLY_FILE = {"windows": "needs a user whom a read-only file refuses: POSIX "
                                   "permissions bind no root process, and wine runs only "
                                   "for its prefix's owner"}


def _make(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if isinstance(content, Symlink):
        os.symlink(content.target, path)
    elif isinstance(content, Dir):
        os.makedirs(path, exist_ok=True)
    elif isinstance(content, Hardlink):
        os.link(os.path.join(os.path.dirname(path), content.target), path)
    elif isinstance(content, ReadOnly):
        _make(path, content.data)
        os.chmod(path, 0o444)
    elif isinstance(content, WithMode):
        _make(path, content.data)
        os.chmod(path, content.mode)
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
    env = dict(os.environ, LANG=LOCALE, LC_ALL=LOCALE)
    if case.waits is None:
        proc = _run_with_streams(prefix + [exe] + case.argv, folder, env, case)
    else:
        proc = _run_holding_stdin(prefix + [exe] + case.argv, folder, env, case)
    os.chmod(folder, 0o755)
    return proc


def _run_with_streams(cmd, folder, env, case):
    """subprocess.run with the child set up by _child_setup() and, with
    case.console_gone, standard output a pipe whose reader has gone."""
    stdout = subprocess.PIPE
    if case.console_gone:
        reader, stdout = os.pipe()
        os.close(reader)

    try:
        proc = subprocess.run(cmd, cwd=folder, input=None if 0 in case.closed else case.stdin,
                              stdout=stdout,
                              stderr=subprocess.STDOUT if case.merged else subprocess.PIPE,
                              env=env, timeout=60, preexec_fn=_child_setup(case))
    finally:
        if case.console_gone:
            os.close(stdout)
    proc.stdout = proc.stdout or b""
    proc.stderr = proc.stderr or b""
    return proc


def _child_setup(case):
    """What the child does before the tool starts, or None: it closes the
    descriptors of case.closed, limits its address space to case.address_limit
    and sets case.umask."""
    if not case.closed and not case.address_limit and case.umask is None:
        return None

    def setup():
        for fd in case.closed:
            os.close(fd)
        if case.umask is not None:
            os.umask(case.umask)
        if case.address_limit:
            import resource  # POSIX only, as are the cases that use it
            resource.setrlimit(resource.RLIMIT_AS, (case.address_limit, case.address_limit))
    return setup


def _run_holding_stdin(cmd, folder, env, case):
    """Runs with standard input held open after case.stdin, so a wait for Enter blocks.
    Returns what subprocess.run would, with .waited telling whether the tool was
    still running after printing all its expected output."""
    proc = subprocess.Popen(cmd, cwd=folder, env=env, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            preexec_fn=_child_setup(case))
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
        # A wait before all the output is a wait in the wrong place.
        waited = proc.poll() is None and len(out) >= want
        if case.ended_by and IS_WINDOWS:
            proc.kill()
        elif case.ended_by:
            proc.send_signal(case.ended_by)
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
        want_stdout, want_stderr = native(case.stdout), native(case.stderr)
        if case.merged:
            want_stdout, want_stderr = want_stdout + want_stderr, b""
        self.assertEqual(want_stdout, proc.stdout,
                         f"stdout; stderr {proc.stderr!r}, status {proc.returncode}")
        self.assertEqual(want_stderr, proc.stderr, "stderr")
        self.assertEqual(case.status, proc.returncode, "exit status")
        if case.waits is not None:
            self.assertEqual(case.waits, proc.waited, "waits for Enter")
        for name, want in case.want.items():
            path = os.path.join(folder, name)
            if want is None:
                self.assertFalse(os.path.lexists(path), f"{name} must not exist")
            elif isinstance(want, Symlink):
                self.assertEqual(want.target, os.readlink(path), name)
            elif isinstance(want, WithMode):
                with open(path, "rb") as f:
                    self.assertEqual(native(want.data), f.read(), name)
                self.assertEqual(oct(want.mode), oct(stat.S_IMODE(os.stat(path).st_mode)),
                                 f"{name}'s mode")
            else:
                with open(path, "rb") as f:
                    self.assertEqual(native(want), f.read(), name)


@dataclasses.dataclass
class Tool:
    """What the frame's shared cases need to know of a tool."""
    title: str
    ext: str  # the extension of the inputs the cases give it
    suffix: str  # what it adds to the input's name to name the output
    hints: str  # what it says when given no file
    refusal: str  # what it says of a name it refuses, the name standing as {}
    refused: list  # (case name, path with "/") of names it refuses
    waits_on_failure: bool  # whether a failed run waits for Enter or ends at once
    sample: tuple  # an input and its output
    confirmation: str = ""  # what it prints once the output is open, before converting
    answers: bytes = b""  # what the user types to get through to the conversion
    done: str = EXIT_LINE  # what it prints after a conversion
    beside: dict = dataclasses.field(default_factory=dict)  # files beside the input

    def top(self):
        return banner(self.title)

    def opened(self, name):
        return self.top() + f"input_file: {name}\noutput_file: {name}{self.suffix}\n"


def frame_cases(tool):
    """The frame's cases, shared by every tool: each refusal and failure path,
    which ends at once or waits for Enter as the tool does, the output that it
    makes, replaces or keeps, and the standard descriptors."""
    return failure_cases(tool) + output_cases(tool) + closed_stream_cases(tool)


def failure_cases(tool):
    waits = tool.waits_on_failure
    top = tool.top()
    text = tool.sample[0]
    name = "a" + tool.ext
    out = name + tool.suffix
    # Only the output name is longer than a file name may be.
    long_name = "a" * (256 - len(tool.suffix) - len(tool.ext)) + tool.ext
    refused = [
        Case(case_name, [path.replace("/", SEP)],
             top.encode() + tool.refusal.encode().replace(b"{}", arg_bytes(path.replace("/", SEP))),
             1, files={**tool.beside, path: b"x\n"}, want={path + tool.suffix: None}, waits=waits)
        for case_name, path in tool.refused
    ]
    return [Case("no argument", [], top + tool.hints, 1, waits=True)] + refused + [
        Case("missing input", ["gone" + tool.ext], top, 1,
             stderr="Error opening input file: No such file or directory\n", files=tool.beside,
             want={"gone" + tool.ext + tool.suffix: None}, waits=waits),
        Case("input is a directory", ["d" + tool.ext], top, 1,
             stderr="Error opening input file: Is a directory\n",
             files={**tool.beside, "d" + tool.ext: Dir()}, want={"d" + tool.ext + tool.suffix: None},
             waits=waits),
        Case("output name is a directory", [name], tool.opened(name), 1,
             stderr="Error creating output file: Is a directory\n",
             files={**tool.beside, name: text, out: Dir()}, waits=waits),
        # The error line comes after the lines printed before it.
        Case("output name is a directory, standard error in the same pipe", [name],
             tool.opened(name), 1, stderr="Error creating output file: Is a directory\n",
             files={**tool.beside, name: text, out: Dir()}, merged=True),
        Case("folder not writable", [name], tool.opened(name), 1,
             stderr="Error creating output file: Permission denied\n",
             files={**tool.beside, name: text}, unprivileged=True, want={out: None}, waits=waits,
             not_on=NEEDS_UNWRITABLE_FOLDER),
        Case("output name too long", [long_name], tool.opened(long_name), 1,
             stderr="Error creating output file: File name too long\n",
             files={**tool.beside, long_name: b"x\n"}, waits=waits, windows=WINDOWS_NAME_TOO_LONG),
        Case("disk full", [name], tool.opened(name) + tool.confirmation, 1,
             stderr="Error writing output file: No space left on device\n", stdin=tool.answers,
             files={**tool.beside, name: text, out: Symlink("/dev/full")},
             want={out: Symlink("/dev/full")}, waits=waits),
        Case("input read error", ["mem" + tool.ext], tool.opened("mem" + tool.ext) + tool.confirmation,
             1, stderr="Error reading input file: Input/output error\n", stdin=tool.answers,
             files={**tool.beside, "mem" + tool.ext: Symlink("/proc/self/mem")},
             want={"mem" + tool.ext + tool.suffix: None}, waits=waits, windows=WINDOWS_READ_ERROR),
        Case("line longer than the memory allows", ["big" + tool.ext],
             tool.opened("big" + tool.ext) + tool.confirmation, 1,
             stderr="Error reading input file: Cannot allocate memory\n", stdin=tool.answers,
             files={**tool.beside, "big" + tool.ext: LONGER_THAN_THE_LIMIT},
             want={"big" + tool.ext + tool.suffix: None}, waits=waits, address_limit=ADDRESS_LIMIT,
             not_on=NEEDS_ADDRESS_LIMIT),
    ]


# Input bytes that read the same on every system (native() leaves CR LF alone).
SAME_FILE_INPUT = b"1\r\n0:01 --> 0:02\r\n<b>x</b>\r\n"
SAME_FILE = "Error creating output file: It is the input file\n"
NEEDS_PERMISSION_BITS = {"windows": "Windows files have no permission bits"}


def output_cases(tool):
    """The output the tool makes or replaces, and what its name leads to is
    never lost or changed in kind: the input itself, a link, a file kept
    read-only or linked under another name, the file's permissions."""
    text, converted_text = tool.sample
    name = "a" + tool.ext
    out = name + tool.suffix
    converted = tool.opened(name) + tool.confirmation + tool.done

    def converts(case_name, files, want, **fields):
        return Case(case_name, [name], converted, 0, stdin=tool.answers,
                    files={**tool.beside, name: text, **files}, want=want, **fields)

    return [
        Case("only the first of two files", [name, "b" + tool.ext], converted, 0,
             stdin=tool.answers, files={**tool.beside, name: text, "b" + tool.ext: text},
             want={out: converted_text, "b" + tool.ext + tool.suffix: None}, waits=True),
        converts("existing output replaced", {out: b"old" * 1000}, {out: converted_text}),
        converts("new output made with mode 0666 less the umask", {},
                 {out: WithMode(converted_text, 0o640)}, umask=0o027, not_on=NEEDS_PERMISSION_BITS),
        converts("existing output keeps its mode", {out: WithMode(b"old\n", 0o604)},
                 {out: WithMode(converted_text, 0o604)}, umask=0o027,
                 not_on=NEEDS_PERMISSION_BITS),
    ] + [
        Case(f"output is the input through a {kind}", [name], tool.opened(name), 1,
             stderr=SAME_FILE, files={**tool.beside, name: SAME_FILE_INPUT, out: link},
             want={name: SAME_FILE_INPUT, out: SAME_FILE_INPUT}, waits=tool.waits_on_failure)
        for kind, link in (("hard link", Hardlink(name)), ("symbolic link", Symlink(name)))
    ] + [
        converts("dangling link as the output creates its target", {out: Symlink("made.out")},
                 {"made.out": converted_text}),
        converts("existing output keeps its other names", {out: b"old\n", "other.out": Hardlink(out)},
                 {out: converted_text, "other.out": converted_text}),
        Case("read-only existing output", [name], tool.opened(name), 1,
             stderr="Error creating output file: Permission denied\n",
             files={**tool.beside, name: text, out: ReadOnly(b"old\r\n")}, unprivileged=True,
             want={out: b"old\r\n"}, waits=tool.waits_on_failure, not_on=NEEDS_READ_ONLY_FILE),
    ]


def closed_stream_cases(tool):
    """Standard descriptors closed at the start, and a console that goes away:
    the conversion is whole, the output holds no console text, status 0."""
    text, converted_text = tool.sample
    name = "a" + tool.ext
    files = {**tool.beside, name: text}
    want = {name + tool.suffix: converted_text}
    full = tool.opened(name) + tool.confirmation + tool.done
    return [
        Case(f"descriptors {' '.join(map(str, closed))} closed", [name],
             "" if 1 in closed else full, 0, files=files, want=want, closed=closed,
             not_on=WINE_CLOSED_CONSOLE if {0, 1} <= set(closed) else {})
        for closed in ((0,), (1,), (2,), (0, 1, 2))
    ] + [
        Case("console pipe closed early", [name], "", 0, files=files, want=want,
             console_gone=True),
    ]


def srt_tool(title, suffix):
    """A tool that takes .srt and .txt files, converts <b>n</b> to n and ends
    a failed run at once."""
    return Tool(
        title=title, ext=".srt", suffix=suffix,
        hints=("Please drag and drop the srt file onto the EXE itself, not onto this screen.\n"
               "srtファイルをこの画面ではなく、EXE本体にドラッグ＆ドロップしてください。\n"),
        refusal="Files other than .srt and .txt.: {}\n",
        refused=[("capital extension", "movie.SRT"), ("other extension", "a.sub"),
                 ("other extension, name beyond ASCII", "字幕表 🎬.SRT"),
                 ("path without a dot", "README"), ("dot in the folder only", "old.clips/README")],
        waits_on_failure=False, sample=(b"<i>a</i>\n", b"a\n"))


def srt_tool_cases(title, suffix):
    """The frame's cases for a tool that takes .srt and .txt files."""
    tool = srt_tool(title, suffix)
    return frame_cases(tool) + [
        Case("text file accepted", ["notes.txt"], tool.opened("notes.txt") + EXIT_LINE, 0,
             files={"notes.txt": b"<b>n</b>\n"}, want={"notes.txt" + suffix: b"n\n"}),
    ]


# Names a user may drop: kanji (the code page 932 form of 表 ends in the byte of
# '\'), accented Latin, Korean, and an emoji beyond the Basic Multilingual Plane.
DROPPED_NAMES = ["字幕表", "Amélie à la plage", "자막", "clip 🎬"]


def dropped_name_cases(top, ext, suffix, sample, after, beside=None):
    """Cases of names beyond ASCII and paths beyond 260 characters, for every
    tool: the file named is the one converted, and the console shows the path as
    the system's narrow argument gives it. sample is an input and its output;
    after, what the tool prints after the output_file line; beside, files put
    beside the input, such as linecue's settings."""
    text, converted_text = sample
    beside = beside or {}

    def opened(path):
        return (top.encode() + b"input_file: " + arg_bytes(path) + b"\noutput_file: "
                + arg_bytes(path + suffix) + b"\n")

    def converts(name, path, files=None, want=None):
        file = path.replace(SEP, "/")
        return Case(name, [path], opened(path) + after.encode(), 0,
                    files={**beside, file: text, **(files or {})},
                    want={file + suffix: converted_text, **(want or {})})

    long_path = SEP.join(["表" * 80] * 4) + SEP + "a" + ext  # 330 characters
    return [converts(f"name {name}", name + ext) for name in DROPPED_NAMES] + [
        converts("folder whose name holds 表", f"字幕表{SEP}talk{ext}"),
        # Code page 932 shows é as e: the printed name is the neighbour's.
        converts("Amélie beside Amelie", "Amélie" + ext, files={"Amelie" + ext: b"other\n"},
                 want={"Amelie" + ext + suffix: None}),
        converts("path of more than 260 characters", long_path),
        Case("name Windows refuses", ["a|b" + ext], opened("a|b" + ext) + after.encode(), 0,
             files={**beside, "a|b" + ext: text}, want={"a|b" + ext + suffix: converted_text},
             windows=dict(stdout=top, status=1, want={"a|b" + ext + suffix: None},
                          stderr="Error opening input file: Invalid argument\n")),
    ]


def check_wildcard_request(self):
    """The start-up asks the runtime to expand wildcards in the wide arguments.

    wine's runtime expands none, but it traces the request: mode 2 of
    _configure_wide_argv."""
    emulator = [arg if not arg.startswith("WINEDEBUG=") else "WINEDEBUG=warn+msvcrt"
                for arg in EMULATOR]
    proc = subprocess.run(emulator + [TOOL], cwd=self.folder, input=b"", capture_output=True,
                          timeout=60)
    self.assertIn(b"_configure_wide_argv (2)", proc.stderr)


def main(cases):
    if not TOOL:
        sys.exit(f"usage: {sys.argv[0]} TOOL [EMULATOR...]")
    try:
        locale.setlocale(locale.LC_ALL, LOCALE)
    except locale.Error:
        sys.exit(f"no locale {LOCALE}: make it with localedef (see .ci/run)")
    for i, case in enumerate(cases):
        slug = "".join(c if c.isalnum() else "_" for c in case.name)
        setattr(EndToEnd, f"test_{i:02d}_{slug}", lambda self, case=case: self.check(case))
    if UNDER_WINE:
        EndToEnd.test_wildcards_expanded_on_the_wide_arguments = check_wildcard_request
    unittest.main(module=__name__, argv=sys.argv[:1], verbosity=2)
