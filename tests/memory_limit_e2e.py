"""No limit on the address space ends a run by a crash or leaves half an output.
Each tool runs on a multi-megabyte input under every limit of a range, 16 KiB
apart (prlimit --as, as ulimit -v sets it), and each run ends in one of three
ways:
  - the loader fails before main: status 127, nothing printed, no output;
  - the conversion is whole: status 0, the output as without a limit;
  - "Error reading input file: Cannot allocate memory", status 1, no output.

Usage: memory_limit_e2e.py LINECUE CUEFLAT CUENODECO [EMULATOR...]
(Windows builds and those run under qemu-user are skipped)"""

import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOLS = dict(zip(("linecue", "cueflat", "cuenodeco"), sys.argv[1:4]))
WINDOWS = sys.argv[1].endswith(".exe")
EMULATOR = sys.argv[4:]
UNDER_QEMU = any(os.path.basename(arg).startswith("qemu-") for arg in EMULATOR)
SANITIZED = "address" in os.environ.get("SRTKIT_SANITIZE", "")
STEP_KIB = 16
# Each run takes a core; more would crowd a shared machine.
PARALLEL_RUNS = 4

CUES = b"".join(b"%d\n00:%02d:%02d,000 --> 00:%02d:%02d,500\n<i>Cue</i> number %d, "
                b"<b>with markup</b>\n\n" % (i, i // 60 % 60, i % 60, i // 60 % 60, i % 60, i)
                for i in range(1, 41000))  # 3.3 MB
TEXT = b"A line of text as long as a subtitle's two lines are, more or less, or longer.\n" * 38000
# Short lines, long cues: the output outgrows the buffer that the input's
# size first gave it, and the buffer must grow; the range ends where every
# growth has the memory it needs.
SHORT_LINES = b"a\n" * 100000
SWEEPS = [
    # test name, tool, input name, input, the first and the last limit in KiB
    ("linecue_3_MB_of_text", "linecue", "talk.txt", TEXT, 2400, 9000),
    ("linecue_100000_short_lines", "linecue", "a.txt", SHORT_LINES, 3400, 6400),
    ("cueflat_3_MB_of_subtitles", "cueflat", "film.srt", CUES, 2400, 9000),
    ("cuenodeco_3_MB_of_subtitles", "cuenodeco", "film.srt", CUES, 2400, 9000),
]
SUFFIXES = {"linecue": ".srt", "cueflat": ".txt", "cuenodeco": "_nodeco.srt"}
NO_MEMORY = b"Error reading input file: Cannot allocate memory\n"


class MemoryLimits(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        if WINDOWS:
            self.skipTest("the limit is POSIX's setrlimit, and wine maps more than it allows "
                          "at start")
        if UNDER_QEMU:
            self.skipTest("under qemu-user the limit applies to qemu itself, whose own "
                          "mappings come before the tool's")
        if SANITIZED:
            self.skipTest("AddressSanitizer reserves terabytes of address space for its shadow "
                          "memory")
        self.folder = tempfile.mkdtemp(prefix="memory-limit-")
        self.addCleanup(shutil.rmtree, self.folder)

    def sweep(self, tool, name, data, limits_kib):
        """Runs the tool under each limit; the limits whose runs ended otherwise,
        by how they ended."""
        exe = os.path.join(self.folder, tool)
        shutil.copy(TOOLS[tool], exe)
        # linecue's values beside it, so that it asks for none.
        with open(os.path.join(self.folder, "initsrt.txt"), "wb") as f:
            f.write(b"length=2.33\ninterval=0.55\n")
        source = os.path.join(self.folder, name)
        with open(source, "wb") as f:
            f.write(data)
        # No settings of the user's.
        env = dict(os.environ, HOME=os.path.join(self.folder, "home"),
                   XDG_CONFIG_HOME=os.path.join(self.folder, "config"))

        def run(limit_kib):
            work = os.path.join(self.folder, f"{limit_kib or 'none'}")
            os.mkdir(work)
            os.link(source, os.path.join(work, name))
            limit = ["prlimit", f"--as={limit_kib << 10}"] if limit_kib else []
            proc = subprocess.run([*limit, *EMULATOR, exe, name], cwd=work, env=env,
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            output = os.path.join(work, name + SUFFIXES[tool])
            written = None
            if os.path.lexists(output):
                with open(output, "rb") as f:
                    written = f.read()
            shutil.rmtree(work)
            return proc, written

        whole = run(0)
        self.assertEqual((0, b""), (whole[0].returncode, whole[0].stderr), "without a limit")
        with concurrent.futures.ThreadPoolExecutor(PARALLEL_RUNS) as pool:
            ends = dict(zip(limits_kib, pool.map(run, limits_kib)))
        wrong = {}
        for limit_kib, (proc, written) in ends.items():
            ended = self.how_it_ended(proc, written, whole[1])
            if ended:
                wrong.setdefault(ended, []).append(limit_kib)
        return wrong

    @staticmethod
    def how_it_ended(proc, written, whole):
        """None for a run that ended in one of the three ways; else how it ended."""
        status = proc.returncode
        if status == 127 and not proc.stdout and written is None:
            return None
        if status == 0 and not proc.stderr and written == whole:
            return None
        if status == 1 and proc.stderr == NO_MEMORY and written is None:
            return None
        left = ("no output" if written is None else "the whole output" if written == whole
                else f"{len(written)} bytes of output")
        said = proc.stderr.decode(errors="replace").strip().splitlines()
        return f"status {status}, {left}, stderr {said[-1] if said else ''!r}"


def spans(limits):
    """The limits as runs of consecutive steps: 2592-2640, 2704."""
    runs = []
    for limit in limits:
        if runs and limit == runs[-1][1] + STEP_KIB:
            runs[-1][1] = limit
        else:
            runs.append([limit, limit])
    return ", ".join(f"{a}" if a == b else f"{a}-{b}" for a, b in runs)


def test_for(tool, name, data, first_kib, last_kib):
    def test(self):
        wrong = self.sweep(tool, name, data, range(first_kib, last_kib + 1, STEP_KIB))
        if wrong:
            self.fail(f"{tool} on {len(data):,} bytes, the runs that ended otherwise:\n"
                      + "\n".join(f"  {spans(limits)} KiB: {ended}"
                                  for ended, limits in wrong.items()))
    return test


for test_name, *sweep in SWEEPS:
    setattr(MemoryLimits, f"test_{test_name}", test_for(*sweep))

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
