"""Runs of the tools on one file at once: while a run holds its output, a
second run of any tool on that output is refused before it writes, empties or
removes anything, and so is a run whose input another run is still writing.
The first run is held at linecue's confirmation, a wait in a read of its
standard input."""

import array
import fcntl
import os
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

from frame_cases import banner  # noqa: E402
from harness import native, reading  # noqa: E402

LINECUE, CUEFLAT, CUENODECO = sys.argv[1:4]
EMULATOR = sys.argv[4:]
IS_WINDOWS = LINECUE.endswith(".exe")
UNDER_WINE = any("wine" in os.path.basename(arg) for arg in EMULATOR)
TITLES = {LINECUE: "--- linecue version 0.03 ---", CUEFLAT: "--- cueflat version 0.02 ---",
          CUENODECO: "--- cuenodeco version 0.01 ---"}
SETTINGS = b"length=2.33\ninterval=0.55\n"
TALK = b"Hello\n\n<i>World</i>\n"
TALK_SRT = (b"1\n00:00:00,000 --> 00:00:02,330\nHello\n\n"
            b"2\n00:00:02,880 --> 00:00:05,210\n<i>World</i>\n\n")
OLD = b"1\r\n00:00:01,000 --> 00:00:02,000\r\ntimed by hand\r\n\r\n"  # the same on every system
IN_USE = "It is in use by another run\n"
# The lock's byte, as every tool takes it.
LOCK_OFFSET = 1 << 62
# On Windows: a program that holds a file open sharing reading and writing only.
FILE_HOLDER = os.environ.get("FILE_HOLDER", "")
BIG = b"Hello there, one more line of text\n" * 100000  # beyond a block of 1 MiB


def opened(tool, name, out):
    return banner(TITLES[tool]) + f"input_file: {name}\noutput_file: {out}\n"


class ConcurrentRuns(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="concurrent-")
        self.addCleanup(shutil.rmtree, self.folder)
        for tool in TITLES:
            shutil.copy(tool, self.folder)
        self.write("initsrt.txt", SETTINGS)
        self.write("talk.txt", TALK)
        # No settings of the user's: only the file beside linecue.
        self.env = dict(os.environ, HOME=os.path.join(self.folder, "home"),
                        XDG_CONFIG_HOME=os.path.join(self.folder, "config"))
        self.held = []
        self.addCleanup(self.end_held)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def command(self, tool, arg):
        return EMULATOR + [os.path.join(self.folder, os.path.basename(tool)), arg]

    def run_tool(self, tool, arg, stdin=b"\n"):
        return subprocess.run(self.command(tool, arg), cwd=self.folder, input=stdin,
                              capture_output=True, timeout=60, env=self.env)

    def hold(self, tool, arg):
        """Starts the tool and returns once it waits in a read of its standard
        input: linecue at its confirmation, or a refused linecue at its wait."""
        proc = subprocess.Popen(self.command(tool, arg), cwd=self.folder, env=self.env,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        self.held.append(proc)
        stdin = os.fstat(proc.stdin.fileno())
        deadline = time.monotonic() + 60
        while not reading(proc.pid, stdin):
            self.assertIsNone(proc.poll(), "the run ended before its wait")
            self.assertLess(time.monotonic(), deadline, "the run never waited")
            time.sleep(0.01)
        return proc

    def release(self, proc, stdin=b"\n"):
        """Answers the held run and returns its status, stdout and stderr."""
        out, err = proc.communicate(stdin, timeout=60)
        return proc.returncode, out, err

    def end_held(self):
        for proc in self.held:
            if proc.poll() is None:
                proc.kill()
            proc.communicate(timeout=60)

    def assert_refused(self, proc, tool, name, out, what):
        want_out = opened(tool, name, out) if what == "creating output" else banner(TITLES[tool])
        self.assertEqual((native(want_out), native(f"Error {what} file: {IN_USE}"), 1),
                         (proc.stdout, proc.stderr, proc.returncode))

    def test_second_run_on_a_held_output_is_refused_and_leaves_it(self):
        # cueflat's and cuenodeco's outputs reach linecue's through a link.
        seconds = [(LINECUE, "talk.txt", "talk.txt.srt", {}),
                   (CUEFLAT, "b.srt", "b.srt.txt", {"b.srt.txt": "talk.txt.srt"}),
                   (CUENODECO, "b.srt", "b.srt_nodeco.srt", {"b.srt_nodeco.srt": "talk.txt.srt"})]
        for tool, name, out, links in seconds:
            for before in (None, OLD):
                with self.subTest(second=os.path.basename(tool), existing=before is not None):
                    self.write("b.srt", b"<b>b</b>\n")
                    for link, target in links.items():
                        os.symlink(target, self.path(link))
                    if before is not None:
                        self.write("talk.txt.srt", before)
                    first = self.hold(LINECUE, "talk.txt")
                    refused = self.run_tool(tool, name)
                    self.assert_refused(refused, tool, name, out, "creating output")
                    # What the first run created, or found, stays as it was.
                    self.assertEqual(before or b"", self.read("talk.txt.srt"))
                    status, _, err = self.release(first)
                    self.assertEqual((0, b""), (status, err))
                    self.assertEqual(native(TALK_SRT), self.read("talk.txt.srt"))
                    # Once the first run has ended, the second converts.
                    self.assertEqual(0, self.run_tool(tool, name).returncode)
                    for path in ["talk.txt.srt", "b.srt"] + list(links):
                        os.unlink(self.path(path))

    def test_refused_run_interrupted_at_its_wait_removes_nothing(self):
        first = self.hold(LINECUE, "talk.txt")
        second = self.hold(LINECUE, "talk.txt")  # refused, waiting for Enter
        second.send_signal(signal.SIGINT)
        second.wait(timeout=60)
        # The file the first run created is still there, and still the first run's.
        self.assertEqual(b"", self.read("talk.txt.srt"))
        status, _, _ = self.release(first)
        self.assertEqual(0, status)
        self.assertEqual(native(TALK_SRT), self.read("talk.txt.srt"))

    def test_input_that_another_run_writes_is_refused(self):
        first = self.hold(LINECUE, "talk.txt")
        for tool, out in ((CUEFLAT, "talk.txt.srt.txt"), (CUENODECO, "talk.txt.srt_nodeco.srt")):
            with self.subTest(os.path.basename(tool)):
                refused = self.run_tool(tool, "talk.txt.srt")
                self.assert_refused(refused, tool, "talk.txt.srt", out, "opening input")
                self.assertFalse(os.path.lexists(self.path(out)))
        self.assertEqual(0, self.release(first)[0])
        self.assertEqual(0, self.run_tool(CUEFLAT, "talk.txt.srt").returncode)

    @unittest.skipIf(IS_WINDOWS, "POSIX record locks; under wine a lock binds no Linux process")
    def test_the_lock_is_one_byte_far_beyond_the_data(self):
        """Other programs read and lock the old output's data as ever while a
        run holds it: only the one byte at 2^62 is taken."""
        self.write("talk.txt.srt", OLD)
        first = self.hold(LINECUE, "talk.txt")
        with open(self.path("talk.txt.srt"), "r+b") as f:
            self.assertEqual(OLD, f.read())
            fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB, LOCK_OFFSET, 0)
            fcntl.lockf(f, fcntl.LOCK_UN, LOCK_OFFSET, 0)
            with self.assertRaises(OSError):
                fcntl.lockf(f, fcntl.LOCK_SH | fcntl.LOCK_NB, 1, LOCK_OFFSET)
        self.assertEqual(0, self.release(first)[0])

    @unittest.skipIf(IS_WINDOWS, "a device node of the case's own is POSIX's")
    def test_runs_into_one_device_are_not_kept_apart(self):
        """A pipe or a device is no file of a run's: scripts send several
        conversions to one null device at once."""
        if os.geteuid() != 0:
            self.skipTest("needs root to make a null device of the case's own")
        os.mknod(self.path("null"), 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        self.write("other.txt", TALK)
        for name in ("talk.txt.srt", "other.txt.srt"):
            os.symlink("null", self.path(name))
        first = self.hold(LINECUE, "talk.txt")
        second = self.run_tool(LINECUE, "other.txt")
        self.assertEqual((0, b""), (second.returncode, second.stderr))
        self.assertEqual(0, self.release(first)[0])
        self.assertTrue(stat.S_ISCHR(os.stat(self.path("null")).st_mode))

    def poll(self, condition, what):
        deadline = time.monotonic() + 60
        while not condition():
            self.assertLess(time.monotonic(), deadline, what)
            time.sleep(0.01)

    @unittest.skipUnless(IS_WINDOWS, "another program's share mode is Windows'")
    def test_output_that_another_program_holds_is_emptied(self):
        """A program that shares no deletion keeps the run from removing its
        output: a failed or interrupted conversion then leaves it empty."""
        out = "big.srt_nodeco.srt"
        for how in ("write failure", "interrupt"):
            with self.subTest(how):
                self.write(out, OLD)
                holder = subprocess.Popen(EMULATOR + [FILE_HOLDER, out], cwd=self.folder,
                                          stdin=subprocess.PIPE, stdout=subprocess.PIPE)
                self.held.append(holder)
                self.assertEqual(b"held\n", holder.stdout.readline().replace(b"\r", b""))
                if how == "write failure":
                    self.write("big.srt", BIG)
                    run = self.run_limited(CUENODECO, "big.srt", 1 << 20)
                    self.assertEqual(1, run.returncode)
                    self.assertRegex(run.stderr, rb"^Error writing output file: [^\r\n]*\r\n$")
                else:
                    self.interrupt_mid_write(CUENODECO, "big.srt", out, len(OLD))
                self.assertEqual(0, os.path.getsize(self.path(out)), "the output emptied")
                holder.communicate(b"", timeout=60)
                for name in ("big.srt", out):
                    os.unlink(self.path(name))

    def run_limited(self, tool, arg, file_size):
        """The tool with its files limited to file_size bytes: a write beyond
        fails as on a full disk."""
        def limit():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size, file_size))
        return subprocess.run(self.command(tool, arg), cwd=self.folder, input=b"",
                              capture_output=True, timeout=60, env=self.env, preexec_fn=limit)

    def interrupt_mid_write(self, tool, name, out, old_size):
        """Runs the tool on a named pipe that holds BIG and is then held open,
        and interrupts it once it has read it all and written more than the
        output held: it is then waiting for more input, mid-conversion."""
        os.mkfifo(self.path(name))
        fed = threading.Event()
        done = threading.Event()
        feeder = {}

        def feed():
            with open(self.path(name), "wb") as f:
                feeder["file"] = f
                f.write(BIG)
                f.flush()
                fed.set()
                done.wait()
        thread = threading.Thread(target=feed, daemon=True)
        thread.start()
        proc = subprocess.Popen(self.command(tool, name), cwd=self.folder, env=self.env,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        self.held.append(proc)

        def mid_write():
            if not fed.is_set():
                return False
            unread = array.array("i", [0])
            fcntl.ioctl(feeder["file"].fileno(), termios.FIONREAD, unread)
            return unread[0] == 0 and os.path.getsize(self.path(out)) > old_size
        try:
            self.poll(mid_write, "the tool in the middle of its conversion")
            proc.send_signal(signal.SIGINT)
            proc.wait(timeout=60)
        finally:
            done.set()
            thread.join(timeout=60)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
