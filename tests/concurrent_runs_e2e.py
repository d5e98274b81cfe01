"""Runs of the tools on one file at once, and other programs on it: each run's
output appears whole or not at all, the last run to finish stands, and no run
keeps another from its work. A run is held at linecue's confirmation, a wait
in a read of its standard input, with its new file already made."""

import array
import ctypes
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
from harness import native, reading, written  # noqa: E402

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
OTHER_SRT = (b"1\n00:00:00,000 --> 00:00:02,330\nother\n\n")
# On Windows: a program that holds a file open sharing reading and writing only.
FILE_HOLDER = os.environ.get("FILE_HOLDER", "")
BIG = b"Hello there, one more line of text\n" * 100000  # beyond a block of 1 MiB
# A Linux link is no Windows object: wine shows it as the file it leads to, and
# one that leads nowhere as no file, whose name a run then takes.
WINE_DANGLING = "wine shows a link that leads nowhere as no file"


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

    def test_two_runs_on_one_output_each_whole_and_the_last_stands(self):
        # cueflat's and cuenodeco's outputs reach linecue's through a link.
        seconds = [(LINECUE, "other.txt", "other.txt.srt", OTHER_SRT),
                   (CUEFLAT, "b.srt", "b.srt.txt", b"b\n"),
                   (CUENODECO, "b.srt", "b.srt_nodeco.srt", b"b\n")]
        for tool, name, out, converted in seconds:
            for before in (None, OLD):
                with self.subTest(second=os.path.basename(tool), existing=before is not None):
                    if UNDER_WINE and before is None:
                        self.skipTest(WINE_DANGLING)
                    self.write("b.srt", b"<b>b</b>\n")
                    self.write("other.txt", b"other\n")
                    os.symlink("talk.txt.srt", self.path(out))
                    if before is not None:
                        self.write("talk.txt.srt", before)
                    first = self.hold(LINECUE, "talk.txt")
                    # The first run's file has no name yet: the output is as it was.
                    self.assertEqual(before, self.read_or_none("talk.txt.srt"))
                    second = self.run_tool(tool, name)
                    self.assertEqual((0, b""), (second.returncode, second.stderr))
                    self.assertEqual(native(converted), self.read("talk.txt.srt"))
                    status, _, err = self.release(first)
                    self.assertEqual((0, b""), (status, err))
                    self.assertEqual(native(TALK_SRT), self.read("talk.txt.srt"))
                    for path in ("talk.txt.srt", "b.srt", "other.txt", out):
                        os.unlink(self.path(path))

    def read_or_none(self, name):
        return self.read(name) if os.path.lexists(self.path(name)) else None

    def test_run_interrupted_at_its_confirmation_leaves_anothers_output(self):
        if UNDER_WINE:
            self.write("talk.txt.srt", OLD)  # the link below must lead somewhere: WINE_DANGLING
        first = self.hold(LINECUE, "talk.txt")
        self.write("other.txt", b"other\n")
        os.symlink("talk.txt.srt", self.path("other.txt.srt"))
        self.assertEqual(0, self.run_tool(LINECUE, "other.txt").returncode)
        first.send_signal(signal.SIGINT)
        first.wait(timeout=60)
        self.assertEqual(native(OTHER_SRT), self.read("talk.txt.srt"))
        self.assertEqual(["initsrt.txt", "other.txt", "other.txt.srt", "talk.txt", "talk.txt.srt"],
                         sorted(n for n in os.listdir(self.folder) if n not in self.tool_names()))

    def tool_names(self):
        return {os.path.basename(tool) for tool in TITLES}

    def test_input_that_another_run_writes_is_its_old_file(self):
        """Until the run that writes it ends, the name holds the old whole file."""
        self.write("talk.txt.srt", OLD)
        first = self.hold(LINECUE, "talk.txt")
        for tool, out, want in ((CUEFLAT, "talk.txt.srt.txt", b"timed by hand\r\n\r\n"),
                                (CUENODECO, "talk.txt.srt_nodeco.srt", OLD)):
            with self.subTest(os.path.basename(tool)):
                self.assertEqual(0, self.run_tool(tool, "talk.txt.srt").returncode)
                self.assertEqual(want, self.read(out))
        self.assertEqual(0, self.release(first)[0])
        self.assertEqual(native(TALK_SRT), self.read("talk.txt.srt"))

    @unittest.skipIf(IS_WINDOWS, "POSIX record locks; under wine a lock binds no Linux process")
    def test_other_programs_locks_refuse_no_run(self):
        """Locks of any program on the old output, a reader's or a writer's, on
        a far byte or the whole file, keep no run from replacing it."""
        for kind in (fcntl.LOCK_SH, fcntl.LOCK_EX):
            for start in (0, 1 << 62):
                with self.subTest(kind=kind, start=start):
                    self.write("talk.txt.srt", OLD)
                    with open(self.path("talk.txt.srt"), "r+b") as f:
                        fcntl.lockf(f, kind | fcntl.LOCK_NB, 1 if start else 0, start)
                        run = self.run_tool(LINECUE, "talk.txt")
                        self.assertEqual((0, b""), (run.returncode, run.stderr))
                    self.assertEqual(native(TALK_SRT), self.read("talk.txt.srt"))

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
    def test_output_that_another_program_holds_is_replaced_whole_or_kept(self):
        """Another program reading the old output, whatever it shares, leaves
        the name with the old bytes or the whole conversion, the run's status
        and message saying which; an interrupt or a full drive in the middle of
        the conversion keeps the old bytes; nothing of the run's stays beside."""
        full_drive = self.small_drive()
        out = "big.srt_nodeco.srt"
        held_message = b"Error writing output file: Another program has the file open\r\n"
        for sharing in (None, "-", "r", "rw", "rwd"):
            for ending in ("none", "interrupt", "full drive"):
                with self.subTest(holder_shares=sharing, ending=ending):
                    folder = full_drive if ending == "full drive" else self.folder
                    self.write(os.path.join(folder, out), OLD)
                    before = set(os.listdir(folder))
                    holder = self.hold_file(os.path.join(folder, out), sharing)
                    if ending == "interrupt":
                        self.interrupt_mid_write(CUENODECO, "big.srt")
                        run = None
                    else:
                        self.write(os.path.join(folder, "big.srt"), BIG)
                        if ending == "full drive":
                            self.fill(folder, len(native(BIG)) // 2)
                        arg = os.path.relpath(os.path.join(folder, "big.srt"), self.folder)
                        run = subprocess.run(self.command(CUENODECO, arg.replace("/", "\\")),
                                             cwd=self.folder, input=b"", capture_output=True,
                                             timeout=60, env=self.env)
                    if holder is not None:
                        holder.communicate(b"", timeout=60)
                    if run is not None and ending == "none" and run.returncode == 0:
                        self.assertEqual(b"", run.stderr)
                        self.assertEqual(native(BIG), self.read(os.path.join(folder, out)))
                    else:
                        if ending == "full drive":
                            self.assertEqual(
                                (1, b"Error writing output file: No space left on device\r\n"),
                                (run.returncode, run.stderr))
                        elif run is not None:
                            self.assertEqual((1, held_message), (run.returncode, run.stderr))
                        self.assertEqual(OLD, self.read(os.path.join(folder, out)))
                    # wine's server removes a closed file a moment after the program's end.
                    self.poll(lambda: set(os.listdir(folder)) - {"filler"} == before | {"big.srt"},
                              "nothing of the run's beside the output")
                    for name in ("big.srt", out, "filler"):
                        if os.path.lexists(os.path.join(folder, name)):
                            os.unlink(os.path.join(folder, name))

    @unittest.skipUnless(UNDER_WINE, "a wine prefix of another user's own")
    def test_folder_that_refuses_new_files_refuses_the_run_and_keeps_the_old_output(self):
        """wine runs only for the owner of its prefix, and root's files refuse
        root nothing: a user of a prefix of its own meets a folder of mode 555."""
        if os.geteuid() != 0:
            self.skipTest("needs root to run wine as another user")
        user = self.wine_user()
        os.chmod(self.folder, 0o755)
        locked = self.path("locked")
        os.mkdir(locked)
        self.write("locked/big.srt", b"<b>x</b>\n")
        self.addCleanup(os.chmod, locked, 0o755)
        out = "big.srt_nodeco.srt"
        for old in (None, OLD):
            with self.subTest(existing=old is not None):
                os.chmod(locked, 0o755)
                if old is not None:
                    self.write("locked/" + out, old)
                    os.chmod(self.path("locked/" + out), 0o666)
                before = sorted(os.listdir(locked))
                os.chmod(locked, 0o555)
                run = subprocess.run(user + [self.path(os.path.basename(CUENODECO)), "locked\\big.srt"],
                                     cwd=self.folder, input=b"", capture_output=True, timeout=120)
                self.assertEqual(
                    (native(opened(CUENODECO, "locked\\big.srt", "locked\\big.srt" + "_nodeco.srt")),
                     b"Error creating output file: Permission denied\r\n", 1),
                    (run.stdout, run.stderr, run.returncode))
                self.assertEqual(before, sorted(os.listdir(locked)), "nothing made, nothing removed")
                if old is not None:
                    self.assertEqual(old, self.read("locked/" + out))

    def wine_user(self):
        """The emulator as nobody, with a home and a wine prefix of its own,
        which its first run makes."""
        home = tempfile.mkdtemp(prefix="wine-user-")
        self.addCleanup(shutil.rmtree, home)
        os.chown(home, 65534, 65534)
        prefix = f"WINEPREFIX={os.path.join(home, 'prefix')}"
        as_user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "env",
                   f"HOME={home}", prefix]
        server = [arg.split("=", 1)[1] for arg in EMULATOR if arg.startswith("WINESERVER=")]
        # Its server outlives the runs by seconds; it goes before its prefix.
        self.addCleanup(subprocess.run, as_user + server + ["-k"], timeout=60)
        # The emulator's script may lie in a folder that the user cannot enter
        # (a clone in a private temporary folder): the user runs a copy.
        emulator = [shutil.copy(arg, home) if os.path.isfile(arg) else arg for arg in EMULATOR]
        return as_user + [prefix if arg.startswith("WINEPREFIX=") else arg for arg in emulator]

    def hold_file(self, path, sharing):
        """Another program holding the file open for reading, sharing what
        sharing names (file_holder); None: no holder."""
        if sharing is None:
            return None
        holder = subprocess.Popen(EMULATOR + [FILE_HOLDER, path, sharing], cwd=self.folder,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.held.append(holder)
        self.assertEqual(b"held\n", holder.stdout.readline().replace(b"\r", b""))
        return holder

    def small_drive(self):
        """A folder on a file system of its own, small enough to fill."""
        if os.geteuid() != 0:
            self.skipTest("needs root to mount a small file system that a run can fill")
        path = self.path("small")
        os.mkdir(path)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=8m", "tmpfs", path]).returncode != 0:
            self.skipTest("cannot mount a tmpfs here")
        self.addCleanup(subprocess.run, ["umount", path], check=True)
        return path

    @staticmethod
    def fill(folder, leave):
        """Fills the folder's file system but for leave bytes."""
        st = os.statvfs(folder)
        with open(os.path.join(folder, "filler"), "wb") as f:
            f.truncate(0)
            f.write(b"\0" * max(0, st.f_bavail * st.f_frsize - leave))

    def run_limited(self, tool, arg, file_size):
        """The tool with its files limited to file_size bytes: a write beyond
        fails as on a full disk."""
        def limit():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size, file_size))
        return subprocess.run(self.command(tool, arg), cwd=self.folder, input=b"",
                              capture_output=True, timeout=60, env=self.env, preexec_fn=limit)

    def interrupt_mid_write(self, tool, name, mid_conversion=lambda: None):
        """Runs the tool on a named pipe that holds BIG and is then held open,
        and interrupts it once it has read it all and written some of its
        output: it is then waiting for more input, mid-conversion."""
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
            return unread[0] == 0 and written(proc.pid) > 0
        try:
            self.poll(mid_write, "the tool in the middle of its conversion")
            mid_conversion()
            proc.send_signal(signal.SIGINT)
            proc.wait(timeout=60)
        finally:
            done.set()
            thread.join(timeout=60)

    @unittest.skipIf(IS_WINDOWS, "a folder swapped for a link is POSIX's")
    def test_a_folder_swapped_meanwhile_changes_nothing_elsewhere(self):
        """The run holds its folder from the start: swapping the folder on its
        path for a link to another folder, again and again while the run is
        interrupted mid-conversion, never reaches a file in that other folder."""
        libc = ctypes.CDLL(None, use_errno=True)
        rename_exchange = 2
        os.mkdir(self.path("docs"))
        precious = self.path("docs/big.srt_nodeco.srt")
        self.write("docs/big.srt_nodeco.srt", OLD)
        os.symlink("docs", self.path("swap"))
        for _ in range(30):
            os.mkdir(self.path("work"))
            stop = threading.Event()

            def swap():
                while not stop.is_set():
                    libc.renameat2(-100, self.path("work").encode(), -100,
                                   self.path("swap").encode(), rename_exchange)
            swapper = threading.Thread(target=swap, daemon=True)
            try:
                self.interrupt_mid_write(CUENODECO, "work/big.srt", swapper.start)
            finally:
                stop.set()
                swapper.join(timeout=60)
            self.assertEqual(OLD, self.read("docs/big.srt_nodeco.srt"))
            if os.path.islink(self.path("work")):  # swapped last: put back
                libc.renameat2(-100, self.path("work").encode(), -100,
                               self.path("swap").encode(), rename_exchange)
            shutil.rmtree(self.path("work"))
        self.assertTrue(os.path.exists(precious))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
