"""Runs a built tool in a fresh folder per case and compares standard output,
standard error, exit status and the files left behind, byte for byte.

A tool's test script builds a list of Case rows and calls main(cases). One table
serves both systems: expected texts are written with LF line ends, and for a
Windows executable every LF that is not already part of a CR LF is expected as
CR LF."""

import array
import dataclasses
import fcntl
import locale
import os
import re
import select
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import termios
import threading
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
# The folder of the locales made for the tests (the test make_locales), which
# a case's locale is taken from through LOCPATH.
TEST_LOCALES = os.environ.get("TEST_LOCALES_DIR", "")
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
class Fifo:
    """A named pipe that the harness feeds with data, then holds open: a tool
    that has read it all waits in its read until the run ends."""
    data: bytes


@dataclasses.dataclass
class FifoReader:
    """A named pipe from which the harness reads size bytes, then goes away."""
    size: int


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
    # With waits: the run is ended at its wait by this signal on POSIX; on Windows
    # SIGINT reaches the console handler as Ctrl-C, and any other kills it.
    ended_by: int = 0
    # With ended_by and a Fifo input: the signal comes once the tool has read
    # all the input and this file holds bytes, in the middle of the conversion.
    ended_while_writing: str = ""
    ignored: tuple = ()  # signals the tool starts with ignored, as under nohup
    closed: tuple = ()  # standard descriptors closed when the tool starts
    console_gone: bool = False  # standard output is a pipe that nobody reads any more
    address_limit: int = 0  # bytes of address space the tool may map; 0: no limit
    file_size_limit: int = 0  # bytes the tool's files may reach; 0: no limit
    locale: str = ""  # one of TEST_LOCALES to run in instead of LOCALE
    # Variables set for the run (None: unset), over those run_case gives every case.
    env: dict = dataclasses.field(default_factory=dict)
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
    elif isinstance(content, (Fifo, FifoReader)):
        os.mkfifo(path)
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
    # A home and a configuration folder of the case's own: no settings of the user's.
    env = dict(os.environ, LANG=LOCALE, LC_ALL=LOCALE, HOME=os.path.join(folder, "home"),
               XDG_CONFIG_HOME=os.path.join(folder, "config"))
    if case.locale:
        env.update(LANG=case.locale, LC_ALL=case.locale, LOCPATH=TEST_LOCALES)
    for key, value in case.env.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    pipes = [_Pipe(os.path.join(folder, name), content) for name, content in case.files.items()
             if isinstance(content, (Fifo, FifoReader))]
    try:
        if case.waits is None and not case.ended_by:
            proc = _run_with_streams(prefix + [exe] + case.argv, folder, env, case)
        else:
            proc = _run_holding_stdin(prefix + [exe] + case.argv, folder, env, case, pipes)
    finally:
        for pipe in pipes:
            pipe.close()
    os.chmod(folder, 0o755)
    return proc


class _Pipe:
    """The harness's end of a Fifo or FifoReader, served by a thread of its own."""

    def __init__(self, path, content):
        self.path = path
        self.feeds = isinstance(content, Fifo)
        self.fed = threading.Event()
        self.done = threading.Event()
        self.file = None
        self.thread = threading.Thread(target=self._serve, args=(content,), daemon=True)
        self.thread.start()

    def _serve(self, content):
        if isinstance(content, Fifo):
            with open(self.path, "wb") as self.file:
                self.file.write(content.data)
                self.file.flush()
                self.fed.set()
                self.done.wait()
        else:
            with open(self.path, "rb") as f:
                f.read(content.size)

    def drained(self):
        """Whether the reader has taken every byte fed: it then waits for more.
        False until the tool has opened the pipe and the harness has fed it."""
        if not self.fed.is_set():
            return False
        unread = array.array("i", [0])
        fcntl.ioctl(self.file.fileno(), termios.FIONREAD, unread)
        return unread[0] == 0

    def close(self):
        self.done.set()
        self.thread.join(timeout=60)


def _tree(pid):
    """pid and every process it started, and they started."""
    pids = [pid]
    for p in pids:
        try:
            for task in os.listdir(f"/proc/{p}/task"):
                with open(f"/proc/{p}/task/{task}/children") as f:
                    pids += [int(child) for child in f.read().split()]
        except OSError:
            pass
    return pids


# read, pread64, readv and preadv on x86_64.
READ_CALLS = {0, 17, 19, 295}


def reading(pid, file):
    """Whether a thread of pid, or of a process it started, is blocked in a read
    of the open file (an os.stat_result). wine's process reads the pipe of its
    standard input through a descriptor of another number, so the file is told
    by its identity, not by the number."""
    for p in _tree(pid):
        try:
            tasks = os.listdir(f"/proc/{p}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{p}/task/{task}/syscall") as f:
                    call = f.read().split()
                if not call[0].isdigit() or int(call[0]) not in READ_CALLS:
                    continue
                st = os.stat(f"/proc/{p}/fd/{int(call[1], 16)}")
            except (OSError, IndexError, ValueError):
                continue
            if (st.st_dev, st.st_ino) == (file.st_dev, file.st_ino):
                return True
    return False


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


INTERRUPTS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT)


def _child_setup(case):
    """What the child does before the tool starts: the interrupts at their
    default action but those of case.ignored, the descriptors of case.closed
    closed, its address space and its files limited to case.address_limit and
    case.file_size_limit, its umask case.umask."""

    def setup():
        for sig in INTERRUPTS:
            signal.signal(sig, signal.SIG_IGN if sig in case.ignored else signal.SIG_DFL)
        for fd in case.closed:
            os.close(fd)
        if case.umask is not None:
            os.umask(case.umask)
        import resource  # POSIX only, as are the cases that use it
        for limit, size in ((resource.RLIMIT_AS, case.address_limit),
                            (resource.RLIMIT_FSIZE, case.file_size_limit)):
            if size:
                resource.setrlimit(limit, (size, size))
    return setup


def _run_holding_stdin(cmd, folder, env, case, pipes):
    """Runs with standard input held open after case.stdin, so a wait for Enter blocks.
    Returns what subprocess.run would, with .waited telling whether the tool
    printed all its expected output and then waited in a read of its standard
    input. With case.ended_by, the run is then ended by that signal."""
    # What the output held before the run: only bytes beyond it are the tool's.
    written = os.path.join(folder, case.ended_while_writing)
    old_size = os.path.getsize(written) if case.ended_while_writing and os.path.exists(written) else 0

    proc = subprocess.Popen(cmd, cwd=folder, env=env, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            preexec_fn=_child_setup(case))
    proc.stdin.write(case.stdin)
    proc.stdin.flush()
    stdin = os.fstat(proc.stdin.fileno())
    out = b""
    want = len(native(case.stdout))

    def take_output(timeout):
        """Adds what the tool printed within timeout; False once its output has ended."""
        nonlocal out
        if not select.select([proc.stdout], [], [], timeout)[0]:
            return True
        chunk = os.read(proc.stdout.fileno(), 65536)
        out += chunk
        return bool(chunk)

    def blocked():
        if not case.ended_while_writing:
            return reading(proc.pid, stdin)
        # The tool cannot finish before its input ends: once it has taken all
        # of it and written more than the output held, it is in the middle of
        # the conversion. Neither holds before the tool has opened both files.
        feeding = [pipe for pipe in pipes if pipe.feeds]
        return (bool(feeding) and all(pipe.drained() for pipe in feeding)
                and os.path.exists(written) and os.path.getsize(written) > old_size)

    waited = False
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and take_output(0.02) and proc.poll() is None:
        if blocked():
            # A tool in its read prints nothing more: take what it printed before.
            while select.select([proc.stdout], [], [], 0.2)[0] and take_output(0):
                pass
            # A wait before all the output is a wait in the wrong place.
            waited = not case.waits or len(out) >= want
            break
    if waited and case.ended_by:
        if IS_WINDOWS and case.ended_by != signal.SIGINT:
            proc.kill()
        else:
            proc.send_signal(case.ended_by)
        # Only after the signal has ended it may the input end.
        if case.ended_by not in case.ignored:
            try:
                proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                pass
    for pipe in pipes:
        pipe.close()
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
        if case.locale and case.locale != "C":  # C is built into the C library
            self.assertTrue(os.path.isdir(os.path.join(TEST_LOCALES, case.locale)),
                            f"no locale {case.locale} in {TEST_LOCALES!r}")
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
                # wine's server closes an ended program's files, and deletes
                # those marked for it, a moment after the program's end.
                deadline = time.monotonic() + (10 if UNDER_WINE else 0)
                while os.path.lexists(path) and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertFalse(os.path.lexists(path), f"{name} must not exist")
            elif isinstance(want, Symlink):
                self.assertEqual(want.target, os.readlink(path), name)
            elif isinstance(want, (Fifo, FifoReader)):
                self.assertTrue(stat.S_ISFIFO(os.lstat(path).st_mode), f"{name} is a FIFO")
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
    # What it makes of plain text, lines ending in LF, without markup.
    convert: object = lambda text: text

    def top(self):
        return banner(self.title)

    def opened(self, name):
        return self.top() + f"input_file: {name}\noutput_file: {name}{self.suffix}\n"


def frame_cases(tool):
    """The frame's cases, shared by every tool: each refusal and failure path,
    which ends at once or waits for Enter as the tool does, the output that it
    makes, replaces or keeps, the standard descriptors, and whatever ends a run."""
    return (failure_cases(tool) + output_cases(tool) + closed_stream_cases(tool)
            + ending_cases(tool))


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


# Plain text that every tool passes through unchanged but linecue, enough for
# outputs beyond a block of 1 MiB.
BIG_TEXT = b"Hello there, one more line of text\n" * 100000
# wine calls the console handler for SIGINT as for Ctrl-C, then exits with 0.
WINE_CTRL_C = dict(status=0)
NOT_UNDER_WINE_SIGNALS = {"wine": "wine ends a program on SIGTERM, SIGHUP or SIGQUIT without "
                                  "its console handler, and a closed window, log-off or "
                                  "shut-down cannot be made under wine"}
NEEDS_FIFO = {"windows": "a named pipe in the file system is POSIX's"}
NEEDS_FILE_SIZE_LIMIT = {"windows": "the limit is POSIX's setrlimit"}
# The program loads within this limit, its buffers of a 3 MB file do not fit.
BUFFER_LIMIT = 4000 << 10


def ending_cases(tool):
    """Nothing half-written, whatever ends the run once the output is open: an
    interrupt during the conversion removes the output, new or replaced; at the
    last wait it leaves the finished output; a signal ignored at the start stays
    ignored; a failure removes only the regular file the name leads to, emptied
    first when other names share it."""
    beside, stdin, convert = tool.beside, tool.answers, tool.convert
    name, out = "big.txt", "big.txt" + tool.suffix
    started = tool.opened(name) + tool.confirmation
    finished = started + tool.done
    fed = {**beside, name: Fifo(BIG_TEXT)}
    old = b"1\r\n0:01 --> 0:02\r\nkept\r\n"  # the same on every system
    mem = {**beside, name: Symlink("/proc/self/mem")}
    read_error = "Error reading input file: Input/output error\n"
    small = b"Hello\n"
    too_large = "Error writing output file: File too large\n"
    return [
        Case(f"{sig.name} during the conversion removes a new output", [name], started, -sig,
             stdin=stdin, files=fed, want={out: None}, ended_by=sig, ended_while_writing=out,
             windows=WINE_CTRL_C, not_on={} if sig == signal.SIGINT else NOT_UNDER_WINE_SIGNALS)
        for sig in INTERRUPTS
    ] + [
        Case("interrupt during the conversion removes a replaced output", [name], started,
             -signal.SIGINT, stdin=stdin, files={**fed, out: old}, want={out: None},
             ended_by=signal.SIGINT, ended_while_writing=out, windows=WINE_CTRL_C),
        Case("SIGINT ignored at the start: the conversion goes on", [name], finished, 0,
             stdin=stdin, files=fed, want={out: convert(BIG_TEXT)}, ended_by=signal.SIGINT,
             ended_while_writing=out, ignored=(signal.SIGINT,),
             not_on={"wine": "wine handles SIGINT itself, whatever the program started with"}),
        Case("interrupt at the last wait keeps the finished output", [name], finished,
             -signal.SIGINT, stdin=stdin, files={**beside, name: small},
             want={out: convert(small)}, waits=True, ended_by=signal.SIGINT, windows=WINE_CTRL_C),
        Case("failure through a symbolic link removes its file, not the link", [name], started, 1,
             stdin=stdin, stderr=read_error, files={**mem, out: Symlink("film.srt"), "film.srt": old},
             want={out: Symlink("film.srt"), "film.srt": None}, windows=WINDOWS_READ_ERROR),
        Case("interrupt empties a replaced output that other names share", [name], started,
             -signal.SIGINT, stdin=stdin, files={**fed, out: old, "other.srt": Hardlink(out)},
             want={out: None, "other.srt": b""}, ended_by=signal.SIGINT, ended_while_writing=out,
             windows=WINE_CTRL_C),
        Case("write beyond the file-size limit fails and removes the output", [name], started, 1,
             stdin=stdin, stderr=too_large, files={**beside, name: BIG_TEXT}, want={out: None},
             file_size_limit=1 << 20, not_on=NEEDS_FILE_SIZE_LIMIT),
        Case("failure empties an output that other names share", [name], started, 1,
             stdin=stdin, stderr=too_large,
             files={**beside, name: BIG_TEXT, out: old, "other.srt": Hardlink(out)},
             want={out: None, "other.srt": b""}, file_size_limit=1 << 20,
             not_on=NEEDS_FILE_SIZE_LIMIT),
        Case("output FIFO whose reader goes away stays", [name], started, 1, stdin=stdin,
             stderr="Error writing output file: Broken pipe\n",
             files={**beside, name: BIG_TEXT, out: FifoReader(1)}, want={out: FifoReader(1)},
             not_on=NEEDS_FIFO),
        Case("buffers beyond the memory allowed", [name], started, 1, stdin=stdin,
             stderr="Error reading input file: Cannot allocate memory\n",
             files={**beside, name: BIG_TEXT}, want={out: None}, address_limit=BUFFER_LIMIT,
             not_on=NEEDS_ADDRESS_LIMIT),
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
        sys.exit(f"no locale {LOCALE}: the test make_locales makes it (LOCPATH)")
    for i, case in enumerate(cases):
        slug = "".join(c if c.isalnum() else "_" for c in case.name)
        setattr(EndToEnd, f"test_{i:02d}_{slug}", lambda self, case=case: self.check(case))
    if UNDER_WINE:
        EndToEnd.test_wildcards_expanded_on_the_wide_arguments = check_wildcard_request
    unittest.main(module=__name__, argv=sys.argv[:1], verbosity=2)
