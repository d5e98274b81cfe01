"""Makes the packages with CPack and checks what they hold: the three tools
with the sample initsrt.txt beside them, plus the man pages on Linux or the
read-me on Windows. Then the unpacked linecue converts a text and must find
the sample settings beside itself. The .exe files must be console programs that
need no DLL beyond the system's and the universal C runtime's, and carry no
resources, so no manifest that would choose a code page.

Usage: package_e2e.py CPACK CPACK_CONFIG SYSTEM [EMULATOR...]"""

import glob
import os
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

CPACK, CONFIG, SYSTEM = sys.argv[1:4]
EMULATOR = sys.argv[4:]
WINDOWS = SYSTEM == "Windows"
EXE = ".exe" if WINDOWS else ""
TOOLS = [f"{tool}{EXE}" for tool in ("linecue", "cueflat", "cuenodeco")]
SETTINGS = b"length=2.33\ninterval=0.55\n"
TALK_SRT = (b"1\n00:00:00,000 --> 00:00:02,330\nHello\n\n"
            b"2\n00:00:02,880 --> 00:00:05,210\nWorld\n\n")


def pe_facts(path):
    """The subsystem, the imported DLLs (lower case) and the size of the resource
    directory of a 64-bit PE executable."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    subsystem = struct.unpack_from("<H", data, optional + 68)[0]
    (import_rva, _), (_, resource_size) = (struct.unpack_from("<II", data, optional + 112 + 8 * i)
                                           for i in (1, 2))
    table = [struct.unpack_from("<8xII4xI", data, optional + optional_size + 40 * i)
             for i in range(sections)]  # size in memory, address, place in the file

    def offset(rva):
        for size, address, raw in table:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError(f"rva {rva:#x} in no section")

    dlls = []
    entry = offset(import_rva)
    while struct.unpack_from("<5I", data, entry) != (0,) * 5:
        name = offset(struct.unpack_from("<I", data, entry + 12)[0])
        dlls.append(data[name:data.index(b"\0", name)].decode().lower())
        entry += 20
    return subsystem, dlls, resource_size


def crlf(data):
    return data.replace(b"\n", b"\r\n") if WINDOWS else data


class Packages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="packages-")
        subprocess.run([CPACK, "--config", CONFIG, "-B", cls.folder], check=True,
                       stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def made(self, pattern):
        found = glob.glob(os.path.join(self.folder, pattern))
        self.assertEqual(1, len(found), f"one {pattern} in {os.listdir(self.folder)}")
        return found[0]

    def unpacked(self, archive):
        """The archive's one top folder, unpacked."""
        into = os.path.join(self.folder, "unpacked")
        shutil.rmtree(into, ignore_errors=True)
        if archive.endswith(".zip"):
            with zipfile.ZipFile(archive) as z:
                z.extractall(into)
                for info in z.infolist():  # zipfile drops the execute bits
                    os.chmod(os.path.join(into, info.filename), info.external_attr >> 16 or 0o644)
        else:
            with tarfile.open(archive) as t:
                t.extractall(into)
        (top,) = os.listdir(into)
        return os.path.join(into, top)

    def check_tools_with_settings(self, folder):
        for name in TOOLS + ["initsrt.txt"]:
            self.assertTrue(os.path.isfile(os.path.join(folder, name)), name)
        with open(os.path.join(folder, "initsrt.txt"), "rb") as f:
            self.assertEqual(crlf(SETTINGS), f.read())
        with open(os.path.join(folder, "talk.txt"), "wb") as f:
            f.write(b"Hello\n\nWorld\n")
        proc = subprocess.run(EMULATOR + [os.path.join(folder, TOOLS[0]), "talk.txt"], cwd=folder,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        self.assertEqual(0, proc.returncode, proc.stdout + proc.stderr)
        with open(os.path.join(folder, "talk.txt.srt"), "rb") as f:
            self.assertEqual(crlf(TALK_SRT), f.read())

    @unittest.skipUnless(WINDOWS, "the .zip is the Windows package")
    def test_zip(self):
        folder = self.unpacked(self.made("*.zip"))
        self.assertTrue(os.path.isfile(os.path.join(folder, "README.txt")))
        self.check_tools_with_settings(folder)
        for tool in TOOLS:
            subsystem, dlls, resource_size = pe_facts(os.path.join(folder, tool))
            self.assertEqual(3, subsystem, f"{tool}: the console subsystem")
            self.assertEqual([], [dll for dll in dlls if dll != "kernel32.dll"
                                  and not dll.startswith("api-ms-win-crt-")], tool)
            self.assertEqual(0, resource_size, f"{tool}: no resources, no manifest")

    @unittest.skipIf(WINDOWS, "the .tar.gz is a Linux package")
    def test_tar_gz(self):
        folder = self.unpacked(self.made("*.tar.gz"))
        for tool in TOOLS:
            self.assertTrue(os.path.isfile(os.path.join(folder, f"share/man/man1/{tool}.1")))
        self.check_tools_with_settings(os.path.join(folder, "bin"))

    @unittest.skipIf(WINDOWS, "the .deb is a Linux package")
    def test_deb(self):
        listing = subprocess.run(["dpkg-deb", "--contents", self.made("*.deb")], check=True,
                                 capture_output=True, text=True).stdout
        names = {line.split()[-1] for line in listing.splitlines()}
        for name in TOOLS + ["initsrt.txt"]:
            self.assertIn(f"./usr/bin/{name}", names)
        for tool in TOOLS:
            self.assertIn(f"./usr/share/man/man1/{tool}.1", names)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
