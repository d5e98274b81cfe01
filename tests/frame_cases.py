"""The frame's cases, which every tool shares: each refusal and failure path,
the output a run makes, replaces or keeps, the standard descriptors, whatever
ends a run, and names beyond ASCII. A tool's script adds its own cases to
these; harness.py runs them."""

import dataclasses
import os
import signal

from harness import (OTHER, RUNNER, SEP, TOOL, Case, Child, Dir, Fifo, FifoReader, FullDevice,
                     Hardlink, INTERRUPTS, Owned, Pipe, ReadOnly, Socket, Sparse, Symlink,
                     WithAcl, WithMode, arg_bytes)

# The banner's web address is a build setting; ctest passes the configured one.
MAKER_URL = os.environ["MAKER_URL"]


def banner(title):
    return f"{title}\n--- morrowick 2026 ---\n--- {MAKER_URL} ---\n\n"


EXIT_LINE = "\n--- Exit (Press Enter Key) ---\n"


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
    "asan": "AddressSanitizer reserves terabytes of address space for its shadow memory",
    "qemu": "under qemu-user the limit applies to qemu itself, whose own mappings come first"}
NEEDS_UNWRITABLE_FOLDER = {"windows": "needs a folder its user cannot write to: POSIX permissions "
                                      "bind no root process, and wine runs only for its prefix's "
                                      "owner (concurrent_runs_e2e runs it as a user of a prefix "
                                      "of its own)"}
# The suite's library that makes chosen calls of the tool fail (support/fail_calls.c),
# as ctest gives it. Unset, the loader names what it could not preload on stderr.
FAIL_CALLS_LIB = os.environ.get("FAIL_CALLS_LIB", "FAIL_CALLS_LIB-unset")
NEEDS_FAIL_CALLS = {"windows": "the calls are made to fail by a library that the POSIX loader "
                               "preloads"}
# Windows refuses to replace a file marked read-only by that mark, whoever runs:
# under wine a file without write bits has it.
WINDOWS_READ_ONLY_FILE = dict(child=Child())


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
    return (failure_cases(tool) + output_cases(tool) + rights_cases(tool)
            + closed_stream_cases(tool) + ending_cases(tool) + no_unnamed_file_cases(tool))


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
             files={**tool.beside, name: text}, want={out: None}, waits=waits,
             child=Child(unprivileged=True), not_on=NEEDS_UNWRITABLE_FOLDER),
        Case("output name too long", [long_name], tool.opened(long_name), 1,
             stderr="Error creating output file: File name too long\n",
             files={**tool.beside, long_name: b"x\n"}, waits=waits, windows=WINDOWS_NAME_TOO_LONG),
        Case("disk full", [name], tool.opened(name) + tool.confirmation, 1,
             stderr="Error writing output file: No space left on device\n", stdin=tool.answers,
             files={**tool.beside, name: text, out: Symlink("full"), "full": FullDevice()},
             want={out: Symlink("full"), "full": FullDevice()}, waits=waits),
        Case("input read error", ["mem" + tool.ext], tool.opened("mem" + tool.ext) + tool.confirmation,
             1, stderr="Error reading input file: Input/output error\n", stdin=tool.answers,
             files={**tool.beside, "mem" + tool.ext: Symlink("/proc/self/mem")},
             want={"mem" + tool.ext + tool.suffix: None}, waits=waits, windows=WINDOWS_READ_ERROR),
        Case("line longer than the memory allows", ["big" + tool.ext],
             tool.opened("big" + tool.ext) + tool.confirmation, 1,
             stderr="Error reading input file: Cannot allocate memory\n", stdin=tool.answers,
             files={**tool.beside, "big" + tool.ext: LONGER_THAN_THE_LIMIT},
             want={"big" + tool.ext + tool.suffix: None}, waits=waits,
             child=Child(address_limit=ADDRESS_LIMIT), not_on=NEEDS_ADDRESS_LIMIT),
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
                 {out: WithMode(converted_text, 0o640)}, child=Child(umask=0o027),
                 not_on=NEEDS_PERMISSION_BITS),
        converts("existing output keeps its mode", {out: WithMode(b"old\n", 0o604)},
                 {out: WithMode(converted_text, 0o604)}, child=Child(umask=0o027),
                 not_on=NEEDS_PERMISSION_BITS),
    ] + [
        Case(f"output is the input through a {kind}", [name], tool.opened(name), 1,
             stderr=SAME_FILE, files={**tool.beside, name: SAME_FILE_INPUT, out: link},
             want={name: SAME_FILE_INPUT, out: SAME_FILE_INPUT}, waits=tool.waits_on_failure)
        for kind, link in (("hard link", Hardlink(name)), ("symbolic link", Symlink(name)))
    ] + [
        # Windows opens no link that leads nowhere, and its rename replaces the link.
        converts("dangling link as the output creates its target", {out: Symlink("made.out")},
                 {"made.out": converted_text},
                 windows=dict(want={out: converted_text, "made.out": None})),
        # The new file takes the name; another name keeps the old file.
        converts("a hard link to the existing output keeps the old bytes",
                 {out: b"old\r\n", "other.out": Hardlink(out)},
                 {out: converted_text, "other.out": b"old\r\n"}),
        Case("read-only existing output", [name], tool.opened(name), 1,
             stderr="Error creating output file: Permission denied\n",
             files={**tool.beside, name: text, out: ReadOnly(b"old\r\n")}, want={out: b"old\r\n"},
             waits=tool.waits_on_failure, child=Child(unprivileged=True),
             windows=WINDOWS_READ_ONLY_FILE),
    ]


NEEDS_USERS = {"windows": "owners, sticky folders and ACLs are POSIX's"}
# A folder that every user may write, as /tmp, and one of a group without the
# sticky bit, as a shared project folder.
STICKY, GROUP = 0o1777, 0o2777


def rights_cases(tool):
    """What the output's name leads to is judged as its user would have it: the
    user's own link is followed and kept, another user's link, pipe or file is
    never written, a file is replaced only where the kernel would let the
    rename through, and a replaced file of the user's keeps its permissions and
    ACL, never its set-ID bits. Run by root as another user, RUNNER, with files
    of a third, OTHER."""
    text, converted_text = tool.sample
    name = "a" + tool.ext
    out = name + tool.suffix
    opened = tool.opened(name)
    converted = opened + tool.confirmation + tool.done
    old = b"old\r\n"

    def refused(case_name, files, want, err, folder_mode=STICKY, child=Child(user=RUNNER)):
        return Case(case_name, [name], opened, 1, stderr=f"Error creating output file: {err}\n",
                    files={**tool.beside, name: text, **files}, want=want, nothing_else=True,
                    waits=tool.waits_on_failure, child=child, folder_mode=folder_mode,
                    not_on=NEEDS_USERS)

    def converts(case_name, files, want, child=Child(user=RUNNER, umask=0o022), **fields):
        fields.setdefault("not_on", NEEDS_USERS)
        return Case(case_name, [name], converted, 0, stdin=tool.answers,
                    files={**tool.beside, name: text, **files}, want=want, child=child, **fields)

    denied, not_permitted = "Permission denied", "Operation not permitted"
    return [
        # Not sticky: nothing but the link rule keeps the run from the target.
        refused("another user's link to a file is not followed",
                {out: Owned(OTHER, Symlink("target.out")), "target.out": WithMode(old, 0o666)},
                {out: Symlink("target.out"), "target.out": WithMode(old, 0o666)}, denied,
                folder_mode=0o777),
        refused("another user's dangling link is not followed",
                {out: Owned(OTHER, Symlink("made.out"))},
                {out: Symlink("made.out"), "made.out": None}, denied, folder_mode=0o777),
        refused("a chain of links is judged link by link",
                {out: Owned(RUNNER, Symlink("mid")), "mid": Owned(OTHER, Symlink("target.out")),
                 "target.out": WithMode(old, 0o666)},
                {out: Symlink("mid"), "mid": Symlink("target.out"),
                 "target.out": WithMode(old, 0o666)}, denied, folder_mode=0o777),
        # Refused as another user's link before it is found to lead to the input.
        refused("another user's link to the input", {out: Owned(OTHER, Symlink(name))},
                {name: text}, denied, folder_mode=0o777),
        converts("the user's own link: its file replaced, the link kept",
                 {out: Owned(RUNNER, Symlink("film.out")), "film.out": Owned(RUNNER, old)},
                 {out: Symlink("film.out"), "film.out": converted_text}, folder_mode=STICKY),
        refused("another user's file in a sticky folder is not replaced",
                {out: Owned(OTHER, WithMode(old, 0o666))}, {out: WithMode(old, 0o666)},
                not_permitted),
        converts("another user's file in a group folder: replaced by one of the user's own",
                 {out: Owned(OTHER, WithMode(old, 0o666))},
                 {out: Owned(RUNNER, WithMode(converted_text, 0o644))}, folder_mode=GROUP),
        converts("another user's file in a sticky folder of the user's own is replaced",
                 {out: Owned(OTHER, WithMode(old, 0o666))},
                 {out: Owned(RUNNER, WithMode(converted_text, 0o644))}, folder_mode=STICKY,
                 folder_owner=RUNNER),
        converts("root replaces another user's file in a sticky folder",
                 {out: Owned(OTHER, WithMode(old, 0o666))},
                 {out: Owned(0, WithMode(converted_text, 0o644))}, folder_mode=STICKY,
                 child=Child(umask=0o022)),
        refused("another user's pipe without a reader is refused at once",
                {out: Owned(OTHER, Pipe())}, {}, denied),
        refused("another user's pipe with a reader is refused at once",
                {out: Owned(OTHER, FifoReader(1))}, {}, denied),
        refused("a socket at the output name", {out: Socket()}, {}, "No such device or address",
                folder_mode=None, child=Child()),
        converts("a replaced file keeps its permissions, not its set-ID bits",
                 {out: WithMode(old, 0o6754)}, {out: WithMode(converted_text, 0o754)},
                 child=Child(umask=0o077), not_on=NEEDS_PERMISSION_BITS),
        converts("a replaced file keeps its ACL",
                 {out: WithAcl(old, "u:65533:rw-")},
                 {out: WithAcl(converted_text, "user:65533:rw-")}, child=Child(umask=0o077)),
        converts("a new output in a folder with a default ACL takes the ACL, not the umask",
                 {}, {out: WithAcl(converted_text, "user:65533:rw-,mask::rw-")},
                 child=Child(umask=0o077), default_acl="u:65533:rw-"),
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
             "" if 1 in closed else full, 0, files=files, want=want, child=Child(closed=closed),
             not_on=WINE_CLOSED_CONSOLE if {0, 1} <= set(closed) else {})
        for closed in ((0,), (1,), (2,), (0, 1, 2))
    ] + [
        Case("console pipe closed early", [name], "", 0, files=files, want=want,
             child=Child(console_gone=True)),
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
FILE_SIZE_LIMIT = Child(file_size_limit=1 << 20)
# The program loads within this limit, its buffers of a 3 MB file do not fit;
# a shared C++ runtime (as a distribution links it) maps 3 MB more.
def _shares_cxx_runtime():
    if not os.path.isfile(TOOL):
        return False  # main() says how to run the script
    with open(TOOL, "rb") as f:
        return b"libstdc++.so.6" in f.read()


BUFFER_LIMIT = (7000 if _shares_cxx_runtime() else 4000) << 10


def ending_cases(tool):
    """Nothing half-written, whatever ends the run once the output is open: until
    the conversion is whole the name holds what it held (nothing, or the old
    file with all its names) and nothing of the run's is left beside it; once
    whole, the output stays; a signal ignored at the start stays ignored."""
    beside, stdin, convert = tool.beside, tool.answers, tool.convert
    name, out = "big.txt", "big.txt" + tool.suffix
    started = tool.opened(name) + tool.confirmation
    finished = started + tool.done
    fed = {**beside, name: Fifo(BIG_TEXT)}
    old = b"1\r\n0:01 --> 0:02\r\nkept\r\n"  # the same on every system
    linked = {out: old, "other.srt": Hardlink(out)}
    kept = {out: old, "other.srt": old}
    mem = {**beside, name: Symlink("/proc/self/mem")}
    read_error = "Error reading input file: Input/output error\n"
    small = b"Hello\n"
    too_large = "Error writing output file: File too large\n"
    return [
        Case(f"{sig.name} during the conversion leaves no output", [name], started, -sig,
             stdin=stdin, files=fed, want={out: None}, ended_by=sig, ended_while_writing=True,
             nothing_else=True, windows=WINE_CTRL_C,
             not_on={} if sig == signal.SIGINT else NOT_UNDER_WINE_SIGNALS)
        for sig in INTERRUPTS
    ] + [
        Case(f"{sig.name} during the conversion keeps the old output and its other names",
             [name], started, -sig, stdin=stdin, files={**fed, **linked}, want=kept, ended_by=sig,
             ended_while_writing=True, nothing_else=True,
             windows=WINE_CTRL_C if sig == signal.SIGINT else dict(status=-signal.SIGKILL),
             not_on={} if sig in (signal.SIGINT, signal.SIGKILL) else NOT_UNDER_WINE_SIGNALS)
        for sig in INTERRUPTS + (signal.SIGKILL,)
    ] + [
        Case("SIGINT ignored at the start: the conversion goes on", [name], finished, 0,
             stdin=stdin, files=fed, want={out: convert(BIG_TEXT)}, ended_by=signal.SIGINT,
             ended_while_writing=True, child=Child(ignored=(signal.SIGINT,)),
             not_on={"wine": "wine handles SIGINT itself, whatever the program started with"}),
        Case("interrupt at the last wait keeps the finished output", [name], finished,
             -signal.SIGINT, stdin=stdin, files={**beside, name: small},
             want={out: convert(small)}, waits=True, ended_by=signal.SIGINT, windows=WINE_CTRL_C),
        Case("failure through a symbolic link keeps the link and its file", [name], started, 1,
             stdin=stdin, stderr=read_error, files={**mem, out: Symlink("film.srt"), "film.srt": old},
             want={out: Symlink("film.srt"), "film.srt": old}, nothing_else=True,
             windows=WINDOWS_READ_ERROR),
        Case("write beyond the file-size limit leaves no output", [name], started, 1,
             stdin=stdin, stderr=too_large, files={**beside, name: BIG_TEXT}, want={out: None},
             nothing_else=True, child=FILE_SIZE_LIMIT, not_on=NEEDS_FILE_SIZE_LIMIT),
        Case("write beyond the file-size limit keeps the old output and its other names", [name],
             started, 1, stdin=stdin, stderr=too_large, files={**beside, name: BIG_TEXT, **linked},
             want=kept, nothing_else=True, child=FILE_SIZE_LIMIT, not_on=NEEDS_FILE_SIZE_LIMIT),
    ] + [
        # The file system may report a write it could not make only at the close.
        Case(f"close failing after the conversion keeps {kind}", [name], started, 1,
             stdin=stdin, stderr="Error writing output file: Input/output error\n",
             files={**beside, name: small, **files}, want=want, nothing_else=True,
             waits=tool.waits_on_failure,
             env={"LD_PRELOAD": FAIL_CALLS_LIB, "SRTKIT_FAIL_CLOSE": "w"},
             not_on=NEEDS_FAIL_CALLS)
        for kind, files, want in (("no output", {}, {out: None}), ("the old output", linked, kept))
    ] + [
        # A read the file system could not make may show only at the input's close too.
        Case("close of the input failing after the conversion keeps no output", [name], started,
             1, stdin=stdin, stderr=read_error, files={**beside, name: small}, want={out: None},
             nothing_else=True, waits=tool.waits_on_failure,
             env={"LD_PRELOAD": FAIL_CALLS_LIB, "SRTKIT_FAIL_CLOSE": "r"}, not_on=NEEDS_FAIL_CALLS),
    ] + [
        # A folder where no file can be made refuses at the open, before the
        # conversion: the old output, writable though it is, keeps its bytes.
        Case("folder that refuses new files keeps the old output", [name], tool.opened(name), 1,
             stderr="Error creating output file: Permission denied\n",
             files={**beside, name: BIG_TEXT, out: WithMode(old, 0o666)},
             want={out: WithMode(old, 0o666)}, waits=tool.waits_on_failure,
             child=Child(unprivileged=True), not_on=NEEDS_UNWRITABLE_FOLDER),
        Case("output FIFO whose reader goes away stays", [name], started, 1, stdin=stdin,
             stderr="Error writing output file: Broken pipe\n",
             files={**beside, name: BIG_TEXT, out: FifoReader(1)}, want={out: FifoReader(1)},
             not_on=NEEDS_FIFO),
        Case("buffers beyond the memory allowed", [name], started, 1, stdin=stdin,
             stderr="Error reading input file: Cannot allocate memory\n",
             files={**beside, name: BIG_TEXT}, want={out: None}, nothing_else=True,
             child=Child(address_limit=BUFFER_LIMIT), not_on=NEEDS_ADDRESS_LIMIT),
    ]


NEEDS_FUSE = {"windows": "FUSE, and O_TMPFILE, are Linux's"}


def no_unnamed_file_cases(tool):
    """On a file system that makes no unnamed file, the new file has a hidden
    name beside the output until it is whole: a failure or an interrupt removes
    it, and a whole one takes the output's name."""
    beside, stdin = tool.beside, tool.answers
    name, out = "big.txt", "big.txt" + tool.suffix
    started = tool.opened(name) + tool.confirmation
    old = b"old\r\n"
    kept = {out: old, "other.srt": old}
    return [
        Case("no unnamed file: the output replaced", [name], started + tool.done, 0,
             stdin=stdin, files={**beside, name: BIG_TEXT, out: old, "other.srt": Hardlink(out)},
             want={out: tool.convert(BIG_TEXT), "other.srt": old}, nothing_else=True, fuse=True,
             not_on=NEEDS_FUSE),
        Case("no unnamed file: an interrupt removes the hidden file", [name], started,
             -signal.SIGINT, stdin=stdin,
             files={**beside, name: Fifo(BIG_TEXT), out: old, "other.srt": Hardlink(out)},
             want=kept, ended_by=signal.SIGINT, ended_while_writing=True, nothing_else=True,
             fuse=True, not_on=NEEDS_FUSE),
        Case("no unnamed file: a failed write removes the hidden file", [name], started, 1,
             stdin=stdin, stderr="Error writing output file: File too large\n",
             files={**beside, name: BIG_TEXT}, want={out: None}, nothing_else=True,
             child=FILE_SIZE_LIMIT, fuse=True, not_on=NEEDS_FUSE),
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
