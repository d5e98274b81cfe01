"""The end-to-end harness: runs a built tool in a fresh folder per case and
compares standard output, standard error, exit status and the files left
behind, byte for byte.

A tool's script, run as SCRIPT TOOL [EMULATOR...], builds a list of Case rows
(frame_cases.py holds those every tool shares) and calls main(cases). One
table serves both systems: expected texts are written with LF line ends, and
for a Windows executable every LF that is not already part of a CR LF is
expected as CR LF. reading(), the test of whether a program waits in a read,
serves any test of the suite."""

import array
import dataclasses
import fcntl
import locale
import os
import platform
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
UNDER_QEMU = any(os.path.basename(arg).startswith("qemu-") for arg in EMULATOR)
# The names a case's not_on may hold for the system the cases run on.
SYSTEM = {"posix"} if not IS_WINDOWS else {"windows", "wine"} if UNDER_WINE else {"windows"}
if UNDER_QEMU:
    SYSTEM.add("qemu")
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


# What a case's files may be besides bytes.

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
class FullDevice:
    """A device node of the case's own that acts as /dev/full: every write to it
    fails with ENOSPC. A clean-up gone wrong can then remove only this node,
    never the machine's. Only root may make one: elsewhere the case is skipped."""


FULL_DEVICE = os.makedev(1, 7)


@dataclasses.dataclass
class Pipe:
    """A named pipe that nobody opens."""


@dataclasses.dataclass
class Socket:
    """A socket bound at the name, as a program that serves on it makes one."""


@dataclasses.dataclass
class Owned:
    """What content makes, owned by another user (uid, and its group too).
    Only root may give a file away: elsewhere the case is skipped."""
    uid: int
    content: object


@dataclasses.dataclass
class WithAcl:
    """A file's bytes and its access ACL in setfacl's short form; as a wanted
    file, the ACL must hold those entries."""
    data: bytes
    acl: str


# Users of the cases run as two others than root: one who runs the tool and
# one who has put files where the first works (nobody and the one below).
RUNNER = 65534
OTHER = 65533


@dataclasses.dataclass(frozen=True)
class Child:
    """How the tool's process starts, where it differs from the harness's own."""
    ignored: tuple = ()  # signals it starts with ignored, as under nohup
    closed: tuple = ()  # standard descriptors closed when it starts
    console_gone: bool = False  # its standard output a pipe that nobody reads any more
    unprivileged: bool = False  # run as a user who cannot write into the folder
    umask: int = None  # its file mode creation mask; None: the harness's own
    address_limit: int = 0  # bytes of address space it may map; 0: no limit
    file_size_limit: int = 0  # bytes its files may reach; 0: no limit
    user: int = None  # run as that user (and group) in a folder it may write; root only


@dataclasses.dataclass
class Case:
    name: str
    argv: list
    stdout: str
    status: int
    stderr: str = ""
    stdin: bytes = b""
    files: dict = dataclasses.field(default_factory=dict)  # name -> bytes or one of the kinds above
    want: dict = dataclasses.field(default_factory=dict)  # name -> as files, or None: must not exist
    exe_name: str = ""  # the copy's path in the folder, without ".exe"; the built name when empty
    # With standard input held open: True, the tool must print all and then wait
    # for Enter; False, it must end without reading any. None: not checked.
    waits: bool = None
    # With waits: the run is ended at its wait by this signal on POSIX; on Windows
    # SIGINT reaches the console handler as Ctrl-C, and any other kills it.
    ended_by: int = 0
    # With ended_by and a Fifo input: the signal comes once the tool has read
    # all the input and written bytes of its output, in the middle of the
    # conversion.
    ended_while_writing: bool = False
    child: Child = Child()
    locale: str = ""  # one of TEST_LOCALES to run in instead of LOCALE
    # Variables set for the run (None: unset), over those run_case gives every case.
    env: dict = dataclasses.field(default_factory=dict)
    # Standard error goes into the pipe of standard output, and stdout then stderr
    # are expected there as one text: what a console or a log shows. Not with waits.
    merged: bool = False
    # The folder must hold nothing but the case's files and the wanted ones: no
    # file of the run's is left beside the output.
    nothing_else: bool = False
    # The case's folder: its mode (with the sticky or set-group-ID bit), its owner,
    # its default ACL in setfacl's short form; and whether it lies on a FUSE
    # file system that makes no unnamed files (bindfs over a folder of its own).
    folder_mode: int = None
    folder_owner: int = None
    default_acl: str = ""
    fuse: bool = False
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


# Waiting for the tool, told from /proc.

# The numbers of read, pread64, readv and preadv, which /proc/PID/syscall shows
# first for a thread blocked in one, by the ELF machine of the process's
# program: x86_64, aarch64, i386, arm (EABI), ppc64 and s390. A program under
# qemu-user is qemu's, so the numbers are the host's, whatever the guest; an
# i386 program on an x86_64 kernel makes i386's calls.
READ_CALLS = {62: {0, 17, 19, 295}, 183: {63, 67, 65, 69}, 3: {3, 180, 145, 333},
              40: {3, 180, 145, 361}, 21: {3, 179, 145, 320}, 22: {3, 180, 145, 328}}
# The kernels whose programs are all of those machines; on any other the cases
# that need to see a wait for input are skipped.
KNOWN_KERNELS = {"x86_64", "aarch64", "i686", "armv7l", "armv8l", "ppc64le", "s390x"}


def _elf_machine(pid):
    """The ELF machine of the program that process pid runs, or None."""
    with open(f"/proc/{pid}/exe", "rb") as f:
        head = f.read(20)
    if len(head) < 20 or head[:4] != b"\x7fELF":
        return None
    return int.from_bytes(head[18:20], "big" if head[5] == 2 else "little")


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


def reading(pid, file):
    """Whether a thread of pid, or of a process it started, is blocked in a read
    of the open file (an os.stat_result). wine's process reads the pipe of its
    standard input through a descriptor of another number, so the file is told
    by its identity, not by the number. PermissionError when /proc may not show
    what the process does (another user's, without the right to trace it)."""
    for p in _tree(pid):
        try:
            tasks = os.listdir(f"/proc/{p}/task")
            calls = READ_CALLS.get(_elf_machine(p), ())
        except PermissionError:
            raise
        except OSError:
            continue  # ended
        for task in tasks:
            try:
                with open(f"/proc/{p}/task/{task}/syscall") as f:
                    call = f.read().split()
                if not call[0].isdigit() or int(call[0]) not in calls:
                    continue
                st = os.stat(f"/proc/{p}/fd/{int(call[1], 16)}")
            except PermissionError:
                raise
            except (OSError, IndexError, ValueError):
                continue  # ended, or out of that call by now
            if (st.st_dev, st.st_ino) == (file.st_dev, file.st_ino):
                return True
    return False


def written(pid):
    """The bytes in the regular files that pid, or a process it started, holds
    open for writing: a run's new file has no name to look for. A wine program
    holds, besides its server, the descriptor of each file it has written to."""
    total = 0
    for p in _tree(pid):
        try:
            fds = os.listdir(f"/proc/{p}/fd")
        except OSError:
            continue
        for fd in fds:
            try:
                with open(f"/proc/{p}/fdinfo/{fd}") as f:
                    flags = int(f.read().split("flags:")[1].split()[0], 8)
                st = os.stat(f"/proc/{p}/fd/{fd}")
            except (OSError, IndexError, ValueError):
                continue
            if flags & os.O_ACCMODE != os.O_RDONLY and stat.S_ISREG(st.st_mode):
                total += st.st_size
    return total


def _sees_reads(case):
    """Whether the run needs reading() to tell when the tool waits."""
    return case.waits is not None or (case.ended_by and not case.ended_while_writing)


# Running a case.

def _made(content):
    """What content makes, whoever owns it."""
    return content.content if isinstance(content, Owned) else content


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
    elif isinstance(content, FullDevice):
        _make_full_device(path)
    elif isinstance(content, Pipe):
        os.mkfifo(path)
    elif isinstance(content, Socket):
        import socket
        with socket.socket(socket.AF_UNIX) as sock:
            sock.bind(path)
    elif isinstance(content, Owned):
        _needs_root("to give a file to another user")
        _make(path, content.content)
        os.lchown(path, content.uid, content.uid)
    elif isinstance(content, WithAcl):
        _make(path, content.data)
        _setfacl("-m", content.acl, path)
    else:
        with open(path, "wb") as f:
            f.write(content)


def _needs_root(why):
    if os.geteuid() != 0:
        raise unittest.SkipTest(f"needs root {why}")


def _setfacl(*args):
    if not shutil.which("setfacl"):
        raise unittest.SkipTest("no setfacl (Debian's acl)")
    proc = subprocess.run(["setfacl", *args], capture_output=True)
    if proc.returncode != 0:
        raise unittest.SkipTest(f"the file system keeps no ACL: {proc.stderr!r}")


def acl_entries(path):
    """The entries of the file's access ACL, as getfacl lists them."""
    out = subprocess.run(["getfacl", "-cp", path], capture_output=True, check=True).stdout
    return {line for line in out.decode().split() if line and not line.startswith("#")}


def _make_full_device(path):
    if os.geteuid() != 0:
        raise unittest.SkipTest("needs root to make a full device of the case's own: the "
                                "machine's /dev/full is never given to a tool as its output")
    os.mknod(path, 0o666 | stat.S_IFCHR, FULL_DEVICE)
    try:
        os.close(os.open(path, os.O_WRONLY))
    except PermissionError:
        raise unittest.SkipTest("the temporary folder's file system opens no device "
                                "(mounted nodev)") from None


def run_case(case, folder):
    name = os.path.basename(TOOL)
    if case.exe_name:
        name = case.exe_name + (".exe" if IS_WINDOWS else "")
    exe = os.path.join(folder, name)
    os.makedirs(os.path.dirname(exe), exist_ok=True)
    if case.fuse:
        _mount_fuse(folder)
    shutil.copy(TOOL, exe)
    if case.default_acl:
        _setfacl("-d", "-m", case.default_acl, folder)
    for name, content in case.files.items():
        _make(os.path.join(folder, name), content)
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
    prefix = list(EMULATOR)
    if case.child.user is not None:
        _needs_root("to run as another user")
        if "LD_PRELOAD" in env:
            env["LD_PRELOAD"] = shutil.copy(env["LD_PRELOAD"], folder)
        prefix = [f"--reuid={case.child.user}", f"--regid={case.child.user}", "--clear-groups"]
        prefix = ["setpriv"] + prefix + list(EMULATOR)
    if case.folder_mode is not None:
        os.chmod(folder, case.folder_mode)
    if case.folder_owner is not None:
        os.chown(folder, case.folder_owner, case.folder_owner)
    if case.child.unprivileged:
        # A user who cannot read the build folder (under a /root of mode 700)
        # still loads a preloaded library: it goes beside the tool.
        if "LD_PRELOAD" in env:
            env["LD_PRELOAD"] = shutil.copy(env["LD_PRELOAD"], folder)
        os.chmod(folder, 0o555)
        if os.geteuid() == 0:
            prefix = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + prefix
    if UNDER_QEMU and "LD_PRELOAD" in env:
        # Through qemu to the guest's loader: the host's would take it for qemu.
        env["QEMU_SET_ENV"] = "LD_PRELOAD=" + env.pop("LD_PRELOAD")
    pipes = [_Pipe(os.path.join(folder, name), _made(content))
             for name, content in case.files.items()
             if isinstance(_made(content), (Fifo, FifoReader))]
    try:
        if case.waits is None and not case.ended_by:
            return _run_with_streams(prefix + [exe] + case.argv, folder, env, case)
        return _run_holding_stdin(prefix + [exe] + case.argv, folder, env, case, pipes)
    finally:
        for pipe in pipes:
            pipe.close()
        os.chmod(folder, 0o755)


def _mount_fuse(folder):
    """bindfs of a folder of its own over the case's folder: a FUSE file system,
    which makes no unnamed files (O_TMPFILE gives EOPNOTSUPP)."""
    if not shutil.which("bindfs") or not os.path.exists("/dev/fuse"):
        raise unittest.SkipTest("no bindfs or no /dev/fuse here")
    backing = folder + ".backing"
    os.makedirs(backing)
    os.makedirs(folder, exist_ok=True)
    proc = subprocess.run(["bindfs", backing, folder], capture_output=True)
    if proc.returncode != 0:
        raise unittest.SkipTest(f"bindfs cannot mount here: {proc.stderr!r}")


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
        if not self.feeds and self.thread.is_alive():
            # A reader still waiting for a writer, the tool having refused the
            # pipe, is let go by a writer that comes and goes at once.
            try:
                os.close(os.open(self.path, os.O_WRONLY | os.O_NONBLOCK))
            except OSError:
                pass
        self.thread.join(timeout=60)


def _run_with_streams(cmd, folder, env, case):
    """subprocess.run with the child set up by _child_setup() and, with
    child.console_gone, standard output a pipe whose reader has gone."""
    child = case.child
    stdout = subprocess.PIPE
    if child.console_gone:
        reader, stdout = os.pipe()
        os.close(reader)

    try:
        proc = subprocess.run(cmd, cwd=folder, input=None if 0 in child.closed else case.stdin,
                              stdout=stdout,
                              stderr=subprocess.STDOUT if case.merged else subprocess.PIPE,
                              env=env, timeout=60, preexec_fn=_child_setup(child))
    finally:
        if child.console_gone:
            os.close(stdout)
    proc.stdout = proc.stdout or b""
    proc.stderr = proc.stderr or b""
    return proc


INTERRUPTS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT)


def _child_setup(child):
    """What the child does before the tool starts: the interrupts at their
    default action but those child.ignored names, its descriptors, umask and
    limits as child says."""

    def setup():
        for sig in INTERRUPTS:
            signal.signal(sig, signal.SIG_IGN if sig in child.ignored else signal.SIG_DFL)
        for fd in child.closed:
            os.close(fd)
        if child.umask is not None:
            os.umask(child.umask)
        import resource  # POSIX only, as are the cases that use it
        for limit, size in ((resource.RLIMIT_AS, child.address_limit),
                            (resource.RLIMIT_FSIZE, child.file_size_limit)):
            if size:
                resource.setrlimit(limit, (size, size))
    return setup


def _run_holding_stdin(cmd, folder, env, case, pipes):
    """Runs with standard input held open after case.stdin, so a wait for Enter blocks.
    Returns what subprocess.run would, with .waited telling whether the tool
    printed all its expected output and then waited in a read of its standard
    input. With case.ended_by, the run is then ended by that signal."""
    proc = subprocess.Popen(cmd, cwd=folder, env=env, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            preexec_fn=_child_setup(case.child))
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
        # of it and written some of its output, it is in the middle of the
        # conversion. Neither holds before the tool has opened both files.
        feeding = [pipe for pipe in pipes if pipe.feeds]
        return (bool(feeding) and all(pipe.drained() for pipe in feeding)
                and written(proc.pid) > 0)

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
        if case.ended_by not in case.child.ignored:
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
        self.addCleanup(shutil.rmtree, self.folder)
        os.chmod(self.folder, 0o755)

    def check(self, case):
        for system in sorted(SYSTEM & case.not_on.keys()):
            self.skipTest(f"not run on {system}: {case.not_on[system]}")
        if IS_WINDOWS:
            case = dataclasses.replace(case, **case.windows)
        if platform.machine() not in KNOWN_KERNELS and _sees_reads(case):
            self.skipTest(f"cannot tell when the tool waits for input on {platform.machine()}: "
                          "the numbers of its read calls are not known here")
        if case.locale and case.locale != "C":  # C is built into the C library
            self.assertTrue(os.path.isdir(os.path.join(TEST_LOCALES, case.locale)),
                            f"no locale {case.locale} in {TEST_LOCALES!r}")
        folder = os.path.join(self.folder, "case")
        # After the files are checked, before the folder goes.
        self.addCleanup(lambda: os.path.ismount(folder) and subprocess.run(
            ["fusermount", "-u", folder], check=True))
        proc = run_case(case, folder)
        if UNDER_QEMU:
            # qemu's own word on a signal that dumps core, not the tool's.
            proc.stderr = re.sub(rb"qemu: uncaught target signal \d+ \([^)]*\) - core dumped\n",
                                 b"", proc.stderr)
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
            self.check_file(os.path.join(folder, name), name, want)
        if case.nothing_else:
            self.check_nothing_else(folder, case)

    def check_nothing_else(self, folder, case):
        exe = case.exe_name + (".exe" if IS_WINDOWS else "") if case.exe_name else TOOL
        expected = {os.path.basename(exe) if not case.exe_name else exe.split("/")[0]}
        expected |= {name.split("/")[0] for name in case.files}
        expected |= {name.split("/")[0] for name, want in case.want.items() if want is not None}
        # wine's server removes a closed file a moment after the program's end.
        deadline = time.monotonic() + (10 if UNDER_WINE else 0)
        while set(os.listdir(folder)) - expected and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(set(), set(os.listdir(folder)) - expected, "files left beside the output")

    def check_file(self, path, name, want):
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
        elif isinstance(want, FullDevice):
            st = os.lstat(path)
            self.assertTrue(stat.S_ISCHR(st.st_mode) and st.st_rdev == FULL_DEVICE,
                            f"{name} is the full device made for the case")
        elif isinstance(want, Owned):
            self.assertEqual(want.uid, os.lstat(path).st_uid, f"{name}'s owner")
            self.check_file(path, name, want.content)
        elif isinstance(want, WithAcl):
            with open(path, "rb") as f:
                self.assertEqual(native(want.data), f.read(), name)
            self.assertLessEqual(set(want.acl.split(",")), acl_entries(path), f"{name}'s ACL")
        elif isinstance(want, WithMode):
            with open(path, "rb") as f:
                self.assertEqual(native(want.data), f.read(), name)
            self.assertEqual(oct(want.mode), oct(stat.S_IMODE(os.stat(path).st_mode)),
                             f"{name}'s mode")
        else:
            with open(path, "rb") as f:
                self.assertEqual(native(want), f.read(), name)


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
