"""Makes the packages, the .tar.gz and the .zip with CPack and the .deb from the
source package (debian/) with dpkg-buildpackage, and checks what they hold,
then uses them as a user would.

Every package holds the three tools, the settings linecue finds beside itself
and the licence. The .zip (Windows) adds the read-me and the notices of the
runtime code linked into the programs; its .exe files must be console programs
that need no DLL beyond the system's and the universal C runtime's, and carry
no resources, so no manifest that would choose a code page. The .tar.gz
(Linux) keeps bin/ and the man pages, compressed. The .deb has Debian's layout,
depends on the C and C++ libraries it was linked with, passes lintian, comes
out byte for byte the same from two builds that differ in folder, umask, time
zone, locale, user and time, and, asked with
SRTKIT_TEST_INSTALL=1 as root on a machine with dpkg and apt-get, is installed
for real: settings edited in /etc survive a reinstall and a removal, a purge
removes them, and Debian's own cuetools works beside it. Whatever that test
installs it purges again, leaving the machine's packages as it found them.

Usage: package_e2e.py CPACK CPACK_CONFIG SYSTEM [EMULATOR...]
The environment gives PACKAGE_NAME, PACKAGE_VERSION and MAKER_URL as CMake has
them; debian/control names the maintainer."""

import fcntl
import glob
import gzip
import io
import os
import platform
import re
import select
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest
import zipfile
from xml.etree import ElementTree

from harness import KNOWN_KERNELS, reading

CPACK, CONFIG, SYSTEM = sys.argv[1:4]
EMULATOR = sys.argv[4:]
NAME = os.environ["PACKAGE_NAME"]
VERSION = os.environ["PACKAGE_VERSION"]
MAKER_URL = os.environ["MAKER_URL"]
WINDOWS = SYSTEM == "Windows"
EXE = ".exe" if WINDOWS else ""
TOOL_NAMES = tuple(os.environ["PACKAGE_TOOLS"].split(","))
TOOLS = [f"{tool}{EXE}" for tool in TOOL_NAMES]
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "LICENSE"), "rb") as f:
    LICENSE = f.read()
SETTINGS = b"length=2.33\ninterval=0.55\n"
TALK = b"Hello\n\nWorld\n"
TALK_SRT = (b"1\n00:00:00,000 --> 00:00:02,330\nHello\n\n"
            b"2\n00:00:02,880 --> 00:00:05,210\nWorld\n\n")
EDITED_SETTINGS = b"length=1.5\ninterval=0.5\n"
EDITED_SRT = (b"1\n00:00:00,000 --> 00:00:01,500\nHello\n\n"
              b"2\n00:00:02,000 --> 00:00:03,500\nWorld\n\n")
CONFFILE = f"/etc/{NAME}/initsrt.txt"
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
with open(os.path.join(SOURCE, "debian", "control"), encoding="utf-8") as f:
    MAINTAINER = re.search(r"^Maintainer: (.*)$", f.read(), re.M).group(1)
TAGGED_SRT = b"1\n00:00:00,000 --> 00:00:02,330\n<i>Hello</i>\n\n"
# Each desktop entry launched on a name with a blank and a letter beyond ASCII:
# the tool, its input, the output beside it, and the Enters the run takes
# before it writes (linecue's confirmation of the timing values).
LAUNCHES = [
    ("linecue", "my film é.txt", TALK, "my film é.txt.srt", TALK_SRT, 1),
    ("cueflat", "my film é.srt", TAGGED_SRT, "my film é.srt.txt", b"Hello\n\n", 0),
    ("cuenodeco", "my film é.srt", TAGGED_SRT, "my film é.srt_nodeco.srt",
     TAGGED_SRT.replace(b"<i>", b"").replace(b"</i>", b""), 0),
]
DESKTOP_TOOLS = ("Xvfb", "xterm", "xdotool", "gio", "update-desktop-database")
# A text editor's desktop entry, listed for text/plain as editors are, whose id
# sorts after every tool's: a tool's entry that listed the type would come first.
EDITOR_ENTRY = ("[Desktop Entry]\nType=Application\nName=Text Editor\nExec=texteditor %F\n"
                "MimeType=text/plain;\n")
# What the .deb holds: path -> "file", "dir" or the target of a symbolic link.
DEB_TREE = {
    "./etc/": "dir", f"./etc/{NAME}/": "dir", f".{CONFFILE}": "file",
    "./usr/": "dir", "./usr/bin/": "dir", "./usr/lib/": "dir", f"./usr/lib/{NAME}/": "dir",
    f"./usr/lib/{NAME}/initsrt.txt": CONFFILE,
    "./usr/share/": "dir", "./usr/share/doc/": "dir", f"./usr/share/doc/{NAME}/": "dir",
    f"./usr/share/doc/{NAME}/copyright": "file", f"./usr/share/doc/{NAME}/changelog.gz": "file",
    "./usr/share/man/": "dir", "./usr/share/man/man1/": "dir",
    "./usr/share/applications/": "dir", "./usr/share/icons/": "dir",
    "./usr/share/icons/hicolor/": "dir", "./usr/share/icons/hicolor/scalable/": "dir",
    "./usr/share/icons/hicolor/scalable/apps/": "dir",
    f"./usr/share/icons/hicolor/scalable/apps/{NAME}.svg": "file",
}
for _tool in TOOL_NAMES:
    DEB_TREE[f"./usr/bin/{_tool}"] = f"../lib/{NAME}/{_tool}"
    DEB_TREE[f"./usr/lib/{NAME}/{_tool}"] = "file"
    DEB_TREE[f"./usr/share/man/man1/{_tool}.1.gz"] = "file"
    DEB_TREE[f"./usr/share/applications/{_tool}.desktop"] = "file"
# The programs, by package; every other file is 0644, every directory 0755.
PROGRAMS = {".deb": {f"./usr/lib/{NAME}/{tool}" for tool in TOOL_NAMES},
            ".tar.gz": {f"{NAME}-{VERSION}-Linux/bin/{tool}" for tool in TOOL_NAMES}}
# The desktop entries' keys, but for the comments, which say what each tool
# writes and where: each names the output's suffix.
DESKTOP_ENTRIES = {
    "linecue": ({"GenericName": "Subtitles from text", "GenericName[ja]": "テキストから字幕"},
                ".srt"),
    "cueflat": ({"GenericName": "Text from subtitles", "GenericName[ja]": "字幕からテキスト"},
                ".txt"),
    "cuenodeco": ({"GenericName": "Subtitles without markup", "GenericName[ja]": "タグなし字幕"},
                  "_nodeco.srt"),
}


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


def read(path):
    with open(path, "rb") as f:
        return f.read()


def wrong_modes(tar, programs):
    """The members of the tar archive whose permissions differ from the rule:
    directories 0755, programs 0755, other files 0644 (links have none)."""
    wrong = {}
    for m in tar.getmembers():
        want = 0o755 if m.isdir() or m.name in programs else None if m.issym() else 0o644
        if want is not None and m.mode != want:
            wrong[m.name] = oct(m.mode)
    return wrong


def desktop_entry(text):
    """The keys of a desktop entry's one group."""
    lines = [line for line in text.splitlines() if line and not line.startswith("#")]
    assert lines[0] == "[Desktop Entry]", lines[0]
    return dict(line.split("=", 1) for line in lines[1:])


def crlf(data):
    return data.replace(b"\n", b"\r\n") if WINDOWS else data


def run(cmd, text=True, **kwargs):
    return subprocess.run(cmd, capture_output=True, text=text, timeout=600, **kwargs)


def own_home(folder):
    """The environment with a home and a configuration folder inside folder, so
    that no settings of the user's are read."""
    return dict(os.environ, HOME=os.path.join(folder, "home"),
                XDG_CONFIG_HOME=os.path.join(folder, "config"))


def convert_talk(command, folder):
    """Runs linecue on a fresh talk.txt in folder; returns the .srt it wrote."""
    with open(os.path.join(folder, "talk.txt"), "wb") as f:
        f.write(TALK)
    proc = subprocess.run(command + ["talk.txt"], cwd=folder, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60, env=own_home(folder))
    if proc.returncode != 0:
        raise AssertionError(f"{command}: status {proc.returncode}\n{proc.stdout + proc.stderr}")
    return read(os.path.join(folder, "talk.txt.srt"))


def poll(condition, what, seconds=120):
    """condition()'s first true value, asked every 50 ms; fails after seconds."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"not within {seconds} s: {what}")
        time.sleep(0.05)


def process_state(pid):
    """The state letter of a process (R, S, Z...), or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except FileNotFoundError:
        return None


def waits_for_enter(pid):
    """True when the process is blocked reading its standard input."""
    return reading(int(pid), os.stat(f"/proc/{pid}/fd/0"))


class VirtualDisplay:
    """An X server of its own (Xvfb), on the first display number whose socket
    no other server holds. Its one socket is in the abstract namespace, which
    chroots share with the host, so a number taken anywhere on the machine is
    passed over and no file in /tmp is touched. -noreset: by default the server
    resets when its last client leaves, and drops every client still connecting
    then, so an xterm starting while xdotool looked for its window could not
    open the display."""

    def __enter__(self):
        reader, writer = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(writer), "-noreset", "-screen",
                                        "0", "1024x600x24", "-nolisten", "tcp", "-nolisten", "unix"],
                                       pass_fds=(writer,), stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(writer)
        number = b""
        deadline = time.monotonic() + 120
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            if select.select([reader], [], [], 1)[0]:
                chunk = os.read(reader, 16)
                if not chunk:
                    break
                number += chunk
        os.close(reader)
        if not number.endswith(b"\n"):
            self.__exit__()
            raise AssertionError("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        return self

    def __exit__(self, *_):
        self.server.terminate()
        self.server.wait(timeout=60)

    def xdotool(self, *args):
        return run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.name)).stdout.split()


class Packages(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="packages-")
        cls.addClassCleanup(shutil.rmtree, cls.folder)
        subprocess.run([CPACK, "--config", CONFIG, "-B", cls.folder], check=True,
                       stdout=subprocess.DEVNULL)
        if not WINDOWS and not cannot_build_deb():
            shutil.copy(source_package_deb(), cls.folder)

    def made(self, suffix):
        if suffix == ".deb" and cannot_build_deb():
            self.skipTest(cannot_build_deb())
        found = glob.glob(os.path.join(self.folder, "*" + suffix))
        self.assertEqual(1, len(found), f"one {suffix} in {os.listdir(self.folder)}")
        return found[0]

    def unpacked(self, archive, top):
        """The archive's one top folder, which must be called top, unpacked."""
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
        self.assertEqual([top], os.listdir(into))
        return os.path.join(into, top)

    def check_tools_with_settings(self, folder):
        for name in TOOLS + ["initsrt.txt"]:
            self.assertTrue(os.path.isfile(os.path.join(folder, name)), name)
        self.assertEqual(crlf(SETTINGS), read(os.path.join(folder, "initsrt.txt")))
        self.assertEqual(crlf(TALK_SRT), convert_talk(EMULATOR + [os.path.join(folder, TOOLS[0])],
                                                      folder))

    @unittest.skipUnless(WINDOWS, "the .zip is the Windows package")
    def test_zip(self):
        folder = self.unpacked(self.made(".zip"), f"{NAME}-{VERSION}-windows-x86_64")
        title = f"{NAME} {VERSION}: linecue, cueflat and cuenodeco"
        readme = read(os.path.join(folder, "README.txt"))
        self.assertTrue(readme.startswith(f"{title}\r\n{'=' * len(title)}\r\n".encode()), readme)
        self.assertEqual(crlf(LICENSE), read(os.path.join(folder, "LICENSE.txt")))
        notices = read(os.path.join(folder, "NOTICES.txt"))
        for notice in (b"Copyright (c) 2011-2016 mingw-w64 project", b"(C) 2010 Lockless Inc.",
                       b"Copyright (c) 2009-2016 the mingw-w64 project",
                       b"Copyright (C) 1997-2001 Lucent Technologies"):
            self.assertIn(notice, notices)
        self.assertNotIn(b"\n", notices.replace(b"\r\n", b""), "CR LF line ends")
        self.check_tools_with_settings(folder)
        for tool in TOOLS:
            subsystem, dlls, resource_size = pe_facts(os.path.join(folder, tool))
            self.assertEqual(3, subsystem, f"{tool}: the console subsystem")
            self.assertEqual([], [dll for dll in dlls if dll != "kernel32.dll"
                                  and not dll.startswith("api-ms-win-crt-")], tool)
            self.assertEqual(0, resource_size, f"{tool}: no resources, no manifest")

    def check_man_page(self, data, tool):
        """gzip -9n: best compression, no name and no time stamp; a man page
        that names this version."""
        flags, mtime, extra_flags = struct.unpack_from("<BIB", data, 3)
        self.assertEqual((0, 0, 2), (flags, mtime, extra_flags), f"{tool}: gzip -9n header")
        first = gzip.decompress(data).split(b"\n", 1)[0].decode()
        self.assertEqual(f'.TH {tool.upper()} 1 "2026" "{NAME} {VERSION}" "User Commands"', first)

    @unittest.skipIf(WINDOWS, "the .tar.gz is a Linux package")
    def test_tar_gz(self):
        folder = self.unpacked(self.made(".tar.gz"), f"{NAME}-{VERSION}-Linux")
        self.assertEqual(["LICENSE", "bin", "share"], sorted(os.listdir(folder)))
        self.assertEqual(LICENSE, read(os.path.join(folder, "LICENSE")))
        self.assertEqual(sorted(f"{tool}.1.gz" for tool in TOOLS),
                         sorted(os.listdir(os.path.join(folder, "share/man/man1"))))
        for tool in TOOLS:
            self.check_man_page(read(os.path.join(folder, f"share/man/man1/{tool}.1.gz")), tool)
        self.check_tools_with_settings(os.path.join(folder, "bin"))

    def deb_files(self):
        """The .deb's files, as a tar archive."""
        tar = run(["dpkg-deb", "--fsys-tarfile", self.made(".deb")], text=False, check=True).stdout
        return tarfile.open(fileobj=io.BytesIO(tar))

    def deb_member(self, path):
        with self.deb_files() as t:
            return t.extractfile(path).read()

    @unittest.skipIf(WINDOWS, "the .deb is a Linux package")
    def test_deb_layout(self):
        with self.deb_files() as t:
            tree = {m.name + ("/" if m.isdir() else ""):
                    m.linkname if m.issym() else "dir" if m.isdir() else "file"
                    for m in t.getmembers() if m.name != "."}
            modes = {m.name: m.mode for m in t.getmembers()}
        self.assertEqual(DEB_TREE, tree)
        for tool in TOOL_NAMES:
            self.assertEqual(0o755, modes[f"./usr/lib/{NAME}/{tool}"], tool)
            self.check_man_page(self.deb_member(f"./usr/share/man/man1/{tool}.1.gz"), tool)
        self.assertEqual(SETTINGS, self.deb_member(f".{CONFFILE}"))
        changelog = gzip.decompress(self.deb_member(f"./usr/share/doc/{NAME}/changelog.gz"))
        self.assertRegex(changelog.decode(), rf"^{NAME} \({re.escape(VERSION)}\) unstable; "
                         rf"urgency=medium\n\n  \* .*\n\n -- {re.escape(MAINTAINER)}  "
                         r"\w{3}, \d\d \w{3} \d{4} \d\d:\d\d:\d\d \+0000\n$")
        copyright_text = self.deb_member(f"./usr/share/doc/{NAME}/copyright").decode()
        self.assertTrue(copyright_text.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("\nLicense: Expat\n", copyright_text)
        licence_body = LICENSE.decode().split("\n\n", 2)[2].rstrip("\n")
        self.assertIn("\n " + licence_body.replace("\n\n", "\n.\n").replace("\n", "\n ") + "\n",
                      copyright_text)

    @unittest.skipIf(WINDOWS, "these are Linux packages")
    def test_modes_are_set_not_inherited(self):
        with self.deb_files() as t:
            self.assertEqual({}, wrong_modes(t, PROGRAMS[".deb"]), ".deb")
        with tarfile.open(self.made(".tar.gz")) as t:
            self.assertEqual({}, wrong_modes(t, PROGRAMS[".tar.gz"]), ".tar.gz")

    @unittest.skipIf(WINDOWS, "the .deb is a Linux package")
    def test_deb_desktop_entries_and_icon(self):
        for tool, (keys, suffix) in DESKTOP_ENTRIES.items():
            path = f"./usr/share/applications/{tool}.desktop"
            entry = desktop_entry(self.deb_member(path).decode())
            comments = {key: entry.pop(key, None) for key in ("Comment", "Comment[ja]")}
            self.assertEqual({"Type": "Application", "Name": tool, "Exec": f"{tool} %f",
                              "Terminal": "true", "Icon": NAME, "NoDisplay": "true", **keys},
                             entry, tool)
            for key, comment in comments.items():
                self.assertRegex(comment or "", rf"^[^.。]*{re.escape(suffix)} [^.。]+$",
                                 f"{tool} {key}: one sentence naming the output")
        svg = ElementTree.fromstring(self.deb_member(
            f"./usr/share/icons/hicolor/scalable/apps/{NAME}.svg"))
        self.assertEqual("{http://www.w3.org/2000/svg}svg", svg.tag)
        if shutil.which("desktop-file-validate") is None:
            self.skipTest("desktop-file-validate is not installed (apt-get install desktop-file-utils)")
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run(["dpkg-deb", "-x", self.made(".deb"), folder], check=True)
            for tool in TOOL_NAMES:
                proc = run(["desktop-file-validate",
                            os.path.join(folder, f"usr/share/applications/{tool}.desktop")])
                self.assertEqual((0, ""), (proc.returncode, proc.stdout + proc.stderr), tool)

    def installed_entries(self, folder, path):
        """The .deb's desktop entries installed beside a text editor's in a data
        folder of folder's own, indexed as desktop-file-utils' trigger does on
        installation, and an environment in which GLib sees those and nothing of
        the machine's but its MIME database. Returns the unpacked .deb and the
        environment, whose PATH is path."""
        root = os.path.join(folder, "root")
        subprocess.run(["dpkg-deb", "-x", self.made(".deb"), root], check=True)
        share = os.path.join(folder, "share")
        applications = os.path.join(share, "applications")
        shutil.copytree(os.path.join(root, "usr/share/applications"), applications)
        with open(os.path.join(applications, "texteditor.desktop"), "w") as f:
            f.write(EDITOR_ENTRY)
        subprocess.run(["update-desktop-database", applications], check=True)
        os.symlink("/usr/share/mime", os.path.join(share, "mime"))
        env = dict(own_home(folder), LANG="C.UTF-8", LC_ALL="C.UTF-8", PATH=path,
                   XDG_DATA_DIRS=share, XDG_DATA_HOME=os.path.join(folder, "data"),
                   XDG_CONFIG_DIRS=os.path.join(folder, "xdg"), GIO_USE_VFS="local",
                   DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(folder, "no-bus"))
        env.pop("XDG_CURRENT_DESKTOP", None)  # no desktop's own mimeapps.list
        return root, env

    @unittest.skipIf(WINDOWS, "the .deb is a Linux package")
    def test_deb_desktop_entries_leave_the_default_applications_alone(self):
        """Installed beside an editor, the entries make no tool the default for
        text or subtitles, and a double-click on a .txt (gio open) still runs the
        editor. Without a mimeapps.list GLib takes the first entry that lists the
        type, or its parent type, so any MimeType line could take the default."""
        missing = [tool for tool in ("gio", "update-desktop-database") if shutil.which(tool) is None]
        if missing:
            self.skipTest(f"needs {' '.join(missing)} (apt-get install libglib2.0-bin "
                          "desktop-file-utils)")
        if not os.path.isfile("/usr/share/mime/mime.cache"):
            self.skipTest("no MIME database (apt-get install shared-mime-info)")
        with tempfile.TemporaryDirectory() as folder:
            # GLib hides an entry whose program is not on PATH: stand-ins say who ran.
            stand_ins = os.path.join(folder, "stand-ins")
            os.mkdir(stand_ins)
            ran = os.path.join(folder, "ran.log")
            for program in ("texteditor", "xterm") + TOOL_NAMES:
                path = os.path.join(stand_ins, program)
                with open(path, "w") as f:
                    f.write(f'#!/bin/sh\necho "{program} $*" >>{ran}\n')
                os.chmod(path, 0o755)
            gio = shutil.which("gio")  # PATH is the stand-ins' alone below
            _, env = self.installed_entries(folder, stand_ins)
            for mime in ("text/plain", "application/x-subrip"):
                with self.subTest(mime):
                    proc = run([gio, "mime", mime], env=env)
                    self.assertRegex(proc.stdout, r"(?m)^Default application for .*: "
                                     r"texteditor\.desktop$", proc.stderr)
                    self.assertEqual([], [tool for tool in TOOL_NAMES
                                          if f"{tool}.desktop" in proc.stdout], proc.stdout)
            notes = os.path.join(folder, "notes.txt")
            with open(notes, "w") as f:
                f.write("Hello\n")
            subprocess.run([gio, "open", notes], env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=120, check=True)

            def line_written():
                text = read(ran).decode() if os.path.isfile(ran) else ""
                return text if text.endswith("\n") else None

            self.assertEqual(f"texteditor {notes}\n", poll(line_written, "a program run by gio open"))

    @unittest.skipIf(WINDOWS, "the .deb is a Linux package")
    def test_deb_desktop_entries_open_a_file_in_a_terminal(self):
        """Each entry of the unpacked .deb, launched as a file manager does, runs
        its tool on the file in xterm; the terminal waits for Enter at the end."""
        missing = [tool for tool in DESKTOP_TOOLS if shutil.which(tool) is None]
        if missing:
            self.skipTest(f"needs {' '.join(missing)} (apt-get install xvfb xterm xdotool "
                          "libglib2.0-bin desktop-file-utils)")
        if platform.machine() not in KNOWN_KERNELS:
            self.skipTest(f"the numbers of the read calls on {platform.machine()} are not known here")
        with tempfile.TemporaryDirectory() as folder, VirtualDisplay() as display:
            # xterm alone: GLib takes the first terminal it knows on PATH.
            terminal = os.path.join(folder, "terminal")
            os.mkdir(terminal)
            os.symlink(shutil.which("xterm"), os.path.join(terminal, "xterm"))
            gio = shutil.which("gio")  # PATH is the package's alone below
            root, env = self.installed_entries(
                folder, os.path.join(folder, "root/usr/bin") + os.pathsep + terminal)
            env["DISPLAY"] = display.name
            # The unpacked linecue's own settings are a link into /etc: the user's answer.
            os.makedirs(os.path.join(folder, "config", NAME))
            with open(os.path.join(folder, "config", NAME, "initsrt.txt"), "wb") as f:
                f.write(SETTINGS)
            for tool, name, data, output, want, enters in LAUNCHES:
                with self.subTest(tool):
                    self.launch(display, gio, env, root, tool, os.path.join(folder, tool), name,
                                data, output, want, enters)

    def launch(self, display, gio, env, root, tool, work, name, data, output, want, enters):
        os.mkdir(work)
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)
        with open(os.path.join(work, "launch.log"), "wb") as log:
            # Not a pipe: the terminal keeps gio's descriptors open.
            subprocess.run([gio, "launch", os.path.join(root, f"usr/share/applications/{tool}.desktop"),
                            os.path.join(work, name)], env=env, stdin=subprocess.DEVNULL,
                           stdout=log, stderr=log, timeout=120, check=True)
        try:
            (window,) = poll(lambda: display.xdotool("search", "--onlyvisible", "--class", "xterm"),
                             f"{tool}: an xterm window")
        except AssertionError as e:
            status = display.server.poll()
            raise AssertionError(f"{e}\nXvfb {'runs' if status is None else f'ended: {status}'}; "
                                 "gio launch and the terminal said:\n"
                                 f"{read(os.path.join(work, 'launch.log')).decode()}") from None
        (xterm,) = display.xdotool("getwindowpid", window)

        def tool_process():
            with open(f"/proc/{xterm}/task/{xterm}/children") as f:
                for pid in f.read().split():
                    with open(f"/proc/{pid}/comm") as comm:
                        if comm.read().strip() == tool:
                            return pid
            return None

        pid = poll(tool_process, f"{tool} running in the terminal")
        try:
            waits_for_enter(pid)
        except PermissionError:
            self.skipTest("cannot see what the tool waits for: /proc/PID/syscall is not readable")

        def press_enter():
            poll(lambda: waits_for_enter(pid), f"{tool} waiting for Enter")
            display.xdotool("windowfocus", "--sync", window, "key", "Return")

        for _ in range(enters):
            press_enter()
        poll(lambda: os.path.isfile(os.path.join(work, output))
             and read(os.path.join(work, output)) == want, f"{tool}: {output} written")
        press_enter()
        poll(lambda: process_state(pid) in (None, "Z")
             and not display.xdotool("search", "--onlyvisible", "--class", "xterm"),
             f"{tool} and its terminal ended by Enter")

    @unittest.skipIf(WINDOWS, "the .deb is a Linux package")
    def test_deb_control(self):
        deb = self.made(".deb")
        self.assertEqual(f"{NAME}_{VERSION}_amd64.deb", os.path.basename(deb))
        fields = {field: run(["dpkg-deb", "--field", deb, field]).stdout.rstrip("\n")
                  for field in ("Package", "Version", "Maintainer", "Homepage", "Description",
                                "Depends")}
        self.assertEqual({"Package": NAME, "Version": VERSION, "Maintainer": MAINTAINER,
                          "Homepage": MAKER_URL},
                         {k: v for k, v in fields.items() if k not in ("Description", "Depends")})
        # dpkg-shlibdeps names the C library and the shared C++ runtime.
        for library in ("libc6", "libstdc\\+\\+6", "libgcc-s1"):
            self.assertRegex(fields["Depends"], rf"(^|, ){library} \(>= [0-9][^)]*\)(,|$)")
        self.assertRegex(MAINTAINER, r"^[^<>]+ <[^<>@\s]+@[^<>@\s]+>$")
        self.assertEqual([], [line for line in fields["Description"].split("\n") if len(line) > 80])
        with tarfile.open(fileobj=io.BytesIO(run(["dpkg-deb", "--ctrl-tarfile", deb],
                                                 text=False).stdout)) as t:
            self.assertEqual(f"{CONFFILE}\n".encode(), t.extractfile("./conffiles").read())

    @unittest.skipIf(WINDOWS, "the .deb is a Linux package")
    def test_deb_lintian(self):
        if shutil.which("lintian") is None:
            self.skipTest("lintian is not installed (apt-get install lintian)")
        proc = run(["lintian", "--fail-on", "error,warning", "--pedantic", "--display-info",
                    self.made(".deb")])
        print(f"lintian --pedantic --display-info:\n{proc.stdout}", file=sys.stderr)
        self.assertEqual(0, proc.returncode, proc.stdout + proc.stderr)
        self.assertEqual([], re.findall(r"^[EW]: .*", proc.stdout, re.M))


def cannot_build_deb():
    missing = [tool for tool in ("dpkg-buildpackage", "dh") if shutil.which(tool) is None]
    if missing:
        return f"needs {' '.join(missing)} to build the .deb (apt-get install dpkg-dev debhelper)"
    return None


def build_deb(folder, umask=0o022, env=None, user=None):
    """The .deb that dpkg-buildpackage makes of a copy of the sources in folder,
    made under umask (and, as root, by user, a uid), with env. Without the
    tools' suite, which make test runs, and without the debug symbols' package."""
    sources = os.path.join(folder, NAME)
    old_umask = os.umask(umask)
    try:
        copy_as_cloned(SOURCE, sources)
    finally:
        os.umask(old_umask)
    command = ["dpkg-buildpackage", "-b", "-us", "-uc"]
    if user is not None:
        subprocess.run(["chown", "-R", f"{user}:{user}", folder], check=True)
        command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups"] + command
    env = dict(env or os.environ, DEB_BUILD_OPTIONS="nocheck noddebs")
    proc = subprocess.run(command, cwd=sources, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, umask=umask, timeout=1200)
    if proc.returncode != 0:
        raise AssertionError(f"dpkg-buildpackage: status {proc.returncode}\n"
                             f"{(proc.stdout + proc.stderr).decode(errors='replace')}")
    (deb,) = glob.glob(os.path.join(folder, "*.deb"))
    return deb


_DEB = []


def source_package_deb():
    """The .deb of the sources, built once for the whole test."""
    if not _DEB:
        folder = tempfile.mkdtemp(prefix="deb-")
        unittest.addModuleCleanup(shutil.rmtree, folder)
        os.chmod(folder, 0o755)  # apt reads the .deb as its own user
        _DEB.append(build_deb(folder))
    return _DEB[0]


def copy_as_cloned(source, dest):
    """The source tree, without its builds and its history, as a clone holds it:
    every folder and file made anew, so that the process's umask sets their
    modes, and a file executable in the source executable in the copy. Made so
    and not by git, the copy also holds what is not committed yet, and needs no
    git where the sources came without it."""
    for folder, folders, files in os.walk(source):
        if folder == source:
            folders[:] = [f for f in folders if f not in (".git", "build")]
        folders[:] = [f for f in folders if f != "__pycache__"]
        target = os.path.join(dest, os.path.relpath(folder, source))
        os.makedirs(target, exist_ok=True)
        for name in files:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                os.symlink(os.readlink(path), os.path.join(target, name))
                continue
            mode = 0o777 if os.stat(path).st_mode & 0o100 else 0o666
            fd = os.open(os.path.join(target, name), os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)
            with open(path, "rb") as f, os.fdopen(fd, "wb") as out:
                shutil.copyfileobj(f, out)


@unittest.skipIf(WINDOWS, "the .deb and the .tar.gz are Linux packages")
class ClonedUnderUmask002(unittest.TestCase):
    """A copy of the sources as a clone holds them, the changes not yet committed
    included, built as a release and packaged by a builder whose umask leaves
    group write (0002): the packages state their own modes, and the programs
    are hardened."""

    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="umask-002-")
        cls.addClassCleanup(shutil.rmtree, cls.folder)
        clone = os.path.join(cls.folder, "clone")
        build = os.path.join(clone, "build")
        cmake = os.path.join(os.path.dirname(CPACK), "cmake")
        old_umask = os.umask(0o002)
        try:
            copy_as_cloned(SOURCE, clone)
        finally:
            os.umask(old_umask)
        for command in (
                [cmake, "-S", clone, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                 "-DBUILD_TESTING=OFF"],
                [cmake, "--build", build],
                [CPACK, "-G", "TGZ"]):
            proc = subprocess.run(command, cwd=build if command[0] == CPACK else cls.folder,
                                  stdin=subprocess.DEVNULL, capture_output=True, umask=0o002,
                                  timeout=1200)
            if proc.returncode != 0:
                raise AssertionError(f"{command}: status {proc.returncode}\n"
                                     f"{(proc.stdout + proc.stderr).decode(errors='replace')}")
        cls.tar_gz, = glob.glob(os.path.join(build, "packages", "*.tar.gz"))
        cls.deb = None
        if not cannot_build_deb():
            debs = os.path.join(cls.folder, "debs")
            os.mkdir(debs)
            cls.deb = build_deb(debs, umask=0o002)

    def setUp(self):
        if self.deb is None:
            self.skipTest(cannot_build_deb())

    def test_modes_are_the_same(self):
        with tarfile.open(fileobj=io.BytesIO(run(["dpkg-deb", "--fsys-tarfile", self.deb],
                                                 text=False, check=True).stdout)) as t:
            self.assertEqual({}, wrong_modes(t, PROGRAMS[".deb"]), ".deb")
        with tarfile.open(self.tar_gz) as t:
            self.assertEqual({}, wrong_modes(t, PROGRAMS[".tar.gz"]), ".tar.gz")

    def test_lintian_finds_nothing_and_no_missing_hardening(self):
        if shutil.which("lintian") is None:
            self.skipTest("lintian is not installed (apt-get install lintian)")
        proc = run(["lintian", "--fail-on", "error,warning", "--pedantic", "--display-info",
                    self.deb])
        self.assertEqual(0, proc.returncode, proc.stdout + proc.stderr)
        self.assertEqual([], re.findall(r"^[EW]: .*|.* hardening-.*", proc.stdout, re.M))

    def test_programs_are_hardened(self):
        if shutil.which("hardening-check") is None:
            self.skipTest("hardening-check is not installed (apt-get install devscripts)")
        root = os.path.join(self.folder, "root")
        subprocess.run(["dpkg-deb", "-x", self.deb, root], check=True)
        for tool in TOOL_NAMES:
            # Control-flow marking cannot be had: Debian 12's start files carry none.
            proc = run(["hardening-check", "--nocfprotection",
                        os.path.join(root, f"usr/lib/{NAME}/{tool}")])
            self.assertEqual(0, proc.returncode, proc.stdout + proc.stderr)


APT = ["apt-get", "-y", "-q", "--no-install-recommends", "-o", "DPkg::Lock::Timeout=600"]
@unittest.skipIf(WINDOWS, "the .deb is a Linux package")
class ReproducibleDeb(unittest.TestCase):
    """A second build of the .deb in another folder, under another umask, time
    zone, locale and user, later, gives the same bytes: nobody sets
    SOURCE_DATE_EPOCH, dpkg-buildpackage takes it from debian/changelog."""

    def test_same_bytes(self):
        if cannot_build_deb():
            self.skipTest(cannot_build_deb())
        first = source_package_deb()
        folder = tempfile.mkdtemp(prefix="another-place-")
        self.addCleanup(shutil.rmtree, folder)
        os.chmod(folder, 0o755)
        deeper = os.path.join(folder, "a", "longer", "path")
        os.makedirs(deeper, mode=0o755)
        env = {key: value for key, value in os.environ.items() if key != "SOURCE_DATE_EPOCH"}
        env.update(TZ="JST-9", LC_ALL="de_DE.UTF-8", LANG="de_DE.UTF-8", HOME=deeper)
        user = 65534 if os.geteuid() == 0 else None
        second = build_deb(deeper, umask=0o002, env=env, user=user)
        self.assertEqual(read(first), read(second),
                         f"{first} and {second} differ (diffoscope shows where)")


APT_ENV = dict(os.environ, DEBIAN_FRONTEND="noninteractive")


def dpkg_status(package):
    """dpkg's status of a package ("install ok installed", "deinstall ok
    config-files", ...), or None when dpkg knows nothing of it."""
    proc = run(["dpkg-query", "--show", "--showformat=${Status}", package])
    return proc.stdout if proc.returncode == 0 and proc.stdout else None


def cannot_install_for_real():
    if WINDOWS:
        return "the .deb is a Linux package"
    if os.environ.get("SRTKIT_TEST_INSTALL") != "1":
        return ("installs the .deb and Debian's cuetools on this machine only when asked: "
                "SRTKIT_TEST_INSTALL=1 (as CI runs it)")
    if shutil.which("dpkg") is None or shutil.which("apt-get") is None:
        return "no dpkg or apt-get: not a Debian system, so the .deb is not installed for real"
    if os.geteuid() != 0:
        return "not root: installing the .deb for real needs root (CI runs as root)"
    return None


@unittest.skipIf(cannot_install_for_real(), cannot_install_for_real())
class InstalledDeb(unittest.TestCase):
    """The .deb through apt-get, as root. One run at a time on a machine: the
    package is system-wide."""

    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="installed-")
        cls.addClassCleanup(shutil.rmtree, cls.folder)
        os.chmod(cls.folder, 0o755)  # apt reads the .deb as its own user
        lock = open(os.path.join(tempfile.gettempdir(), f"{NAME}-package-test.lock"), "w")
        cls.addClassCleanup(lock.close)
        fcntl.flock(lock, fcntl.LOCK_EX)
        if dpkg_status(NAME) is not None:
            raise unittest.SkipTest(f"{NAME} is on this machine already ({dpkg_status(NAME)}); "
                                    "the test would replace and purge it")
        if cannot_build_deb():
            raise unittest.SkipTest(cannot_build_deb())
        cls.deb = shutil.copy(source_package_deb(), cls.folder)
        os.chmod(cls.deb, 0o644)

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="work-", dir=self.folder)

    def apt(self, *args):
        proc = run(APT + list(args), env=APT_ENV, stdin=subprocess.DEVNULL)
        self.assertEqual(0, proc.returncode, proc.stdout + proc.stderr)

    def install(self, *packages):
        """apt-get install of packages not yet on the machine; whatever it adds
        is purged when the test ends. Skips rather than upgrade or remove a
        package the machine has."""
        simulated = run(APT + ["--simulate", "install"] + list(packages), env=APT_ENV)
        if simulated.returncode != 0:
            self.skipTest(f"apt-get cannot install {' '.join(packages)}: "
                          f"{simulated.stderr.strip() or simulated.stdout.strip()}")
        changes = re.findall(r"^(Inst|Remv) (\S+)( \[)?", simulated.stdout, re.M)
        touched = [name for action, name, old in changes
                   if action == "Remv" or old or dpkg_status(name) is not None]
        if touched:
            self.skipTest(f"installing {' '.join(packages)} would upgrade or remove "
                          f"{' '.join(touched)} on this machine")
        added = [name for _, name, _ in changes]
        self.addCleanup(self.purge_if_present, added)
        self.apt("install", *packages)

    def purge_if_present(self, packages):
        present = [name for name in packages if dpkg_status(name) is not None]
        if present:
            self.apt("purge", *present)

    def linecue_output(self):
        self.assertEqual("/usr/bin/linecue", shutil.which("linecue"))
        return convert_talk(["linecue"], self.work)

    def test_settings_edited_in_etc_survive_until_purge(self):
        self.install(self.deb)
        self.assertEqual(TALK_SRT, self.linecue_output(), "the packaged settings")
        for tool, arg, output in (("cueflat", "talk.txt.srt", "talk.txt.srt.txt"),
                                  ("cuenodeco", "talk.txt.srt", "talk.txt.srt_nodeco.srt")):
            proc = subprocess.run([tool, arg], cwd=self.work, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=60)
            self.assertEqual(0, proc.returncode, proc.stdout + proc.stderr)
            self.assertTrue(os.path.isfile(os.path.join(self.work, output)), output)

        with open(CONFFILE, "wb") as f:
            f.write(EDITED_SETTINGS)
        self.assertEqual(EDITED_SRT, self.linecue_output(), "the edited settings")
        self.apt("install", "--reinstall", self.deb)
        self.assertEqual(EDITED_SETTINGS, read(CONFFILE), "kept on reinstall")
        self.assertEqual(EDITED_SRT, self.linecue_output())

        self.apt("remove", NAME)
        for path in [f"/usr/bin/{tool}" for tool in TOOL_NAMES] + [f"/usr/lib/{NAME}"]:
            self.assertFalse(os.path.lexists(path), f"{path} removed")
        self.assertEqual(EDITED_SETTINGS, read(CONFFILE), "kept on remove")
        self.assertEqual("deinstall ok config-files", dpkg_status(NAME))

        self.apt("purge", NAME)
        self.assertFalse(os.path.lexists(f"/etc/{NAME}"), "removed on purge")
        self.assertIsNone(dpkg_status(NAME))

    def test_beside_debians_cuetools(self):
        if dpkg_status("cuetools") != "install ok installed":
            self.install("cuetools")
        self.install(self.deb)
        self.assertEqual(TALK_SRT, self.linecue_output())
        sheet = os.path.join(self.work, "disc.cue")
        with open(sheet, "w") as f:
            f.write('FILE "disc.wav" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n'
                    '  TRACK 02 AUDIO\n    INDEX 01 01:02:03\n')
        proc = run(["cuebreakpoints", sheet])
        self.assertEqual((0, "1:02.03\n"), (proc.returncode, proc.stdout), proc.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
