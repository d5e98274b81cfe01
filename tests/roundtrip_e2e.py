"""A text through linecue and then cueflat gives back its non-blank lines,
each followed by an empty line."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

LINECUE, CUEFLAT = sys.argv[1:3]
EMULATOR = sys.argv[3:]
TEXT = ("First line\n\n  blanks kept  \n<i>markup</i> goes\nUTF-8: こんにちは\n"
        "1 < 2 stays\nA line that looks like a number:\n42\nlast line without end")


class RoundTrip(unittest.TestCase):
    def test_text_comes_back(self):
        folder = tempfile.mkdtemp(prefix="roundtrip-")
        try:
            for tool in (LINECUE, CUEFLAT):
                shutil.copy(tool, folder)
            with open(os.path.join(folder, "initsrt.txt"), "wb") as f:
                f.write(b"length=1.5\ninterval=0.25\n")
            with open(os.path.join(folder, "talk.txt"), "wb") as f:
                f.write(TEXT.encode())
            # No settings of the user's: only the file beside linecue.
            env = dict(os.environ, HOME=os.path.join(folder, "home"),
                       XDG_CONFIG_HOME=os.path.join(folder, "config"))
            for tool, arg in ((LINECUE, "talk.txt"), (CUEFLAT, "talk.txt.srt")):
                exe = os.path.join(folder, os.path.basename(tool))
                proc = subprocess.run(EMULATOR + [exe, arg], cwd=folder, stdin=subprocess.DEVNULL,
                                      capture_output=True, timeout=60, env=env)
                self.assertEqual(0, proc.returncode, proc.stdout + proc.stderr)
            with open(os.path.join(folder, "talk.txt.srt.txt"), "rb") as f:
                back = f.read().replace(b"\r\n", b"\n").decode()
            lines = [line for line in TEXT.replace("<i>", "").replace("</i>", "").split("\n") if line]
            self.assertEqual("".join(line + "\n\n" for line in lines), back)
        finally:
            shutil.rmtree(folder)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
