"""End-to-end cases for linecue."""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e import (ADDRESS_LIMIT, EXIT_LINE, LONGER_THAN_THE_LIMIT, NEEDS_ADDRESS_LIMIT,  # noqa: E402
                 NEEDS_READ_ONLY_FILE, NEEDS_UNWRITABLE_FOLDER, SAME_FILE, SEP,
                 WINDOWS_DEVICE_LINK, WINDOWS_NAME_TOO_LONG, WINDOWS_READ_ERROR,
                 WINE_CLOSED_CONSOLE, Case, Dir, Hardlink, ReadOnly, Symlink, arg_bytes, banner,
                 dropped_name_cases, main)

BANNER = banner("--- linecue version 0.03 ---")
HINTS = ("Please drag and drop the txt file onto the EXE itself, not onto this screen.\n"
         "txtファイルをこの画面ではなく、EXE本体にドラッグ＆ドロップしてください。\n")
NO_SETTINGS = "Initial Setup Error: App name is different! Convert with default name.\n"
ASK_LENGTH = "長さの秒数を入力（例 2.33）: "
ASK_INTERVAL = "間隔の秒数を入力（例 0.55）: "
SETTINGS = b"length=2.33\ninterval=0.55\n"
TALK = b"Hello\n\n<i>World</i>\n"
TALK_SRT = (b"1\n00:00:00,000 --> 00:00:02,330\nHello\n\n"
            b"2\n00:00:02,880 --> 00:00:05,210\n<i>World</i>\n\n")


def opened(name, out=None):
    return f"input_file: {name}\noutput_file: {out or name + '.srt'}\n"


def opened_arg(name):
    """opened() with the name as the tool gets it: in the system's code page on Windows."""
    return (b"input_file: " + arg_bytes(name) + b"\noutput_file: " + arg_bytes(name + ".srt")
            + b"\n")


def confirm(length, interval):
    return f"\n長さ {length} 間隔 {interval} 秒\nPress Enter Key to Do\n"


def beyond(cue):
    return f"Error: cue {cue} would start or end beyond any time code that can be written.\n"


DONE = "Done\n" + EXIT_LINE
SETTLED = confirm("2.330", "0.550") + DONE  # the run's end with the usual settings
CONVERTED = opened("talk.txt") + SETTLED
LONG_LINE = b"x" * (40 << 20)
# Both values typed after the settings file was found wanting.
ASKED = (NO_SETTINGS + ASK_LENGTH + "長さ 2.330 秒\n" + ASK_INTERVAL + confirm("2.330", "0.550")
         + DONE)
FINITE = "Error: the length and the interval must be finite numbers of seconds.\n"
LONG_NAME = "a" * 251 + ".txt"  # its output name is longer than any file name may be
# Longer than Windows' 260 characters even as typed, relative to the folder.
LONG_PATH = SEP.join(["d" * 90] * 3) + SEP + "talk.txt"
LONG_FILE = LONG_PATH.replace(SEP, "/")
LONG_FOLDER = "/".join(["表" * 80] * 4)
NON_ASCII = "Vortrag über Filme.txt"  # blanks, and a letter of code page 1252, best fit in 932
OLD = b"1\r\n00:00:01,000 --> 00:00:02,000\r\ntimed by hand\r\n\r\n"  # the same on every system
# Killed by the harness under wine: there is no signal for a Windows program.
KILLED = dict(status=-signal.SIGKILL)
# Ten cues of 0.1 s in a row: the last ends at 0.9999999999999999 s.
TENTHS_SRT = (b"".join(b"%d\n00:00:00,%03d --> 00:00:00,%03d\nx\n\n" % (i, 100 * i - 100, 100 * i)
                       for i in range(1, 10))
              + b"10\n00:00:00,900 --> 00:00:01,000\nx\n\n")

# The user's settings: in $XDG_CONFIG_HOME, which every case sets to config/, or
# in ~/.config; run_case sets HOME to home/.
USER_FILE = "config/srtkit/initsrt.txt"
HOME_FILE = "home/.config/srtkit/initsrt.txt"
USER_SETTINGS = b"length=1.5\ninterval=0.5\n"
USER_SRT = (b"1\n00:00:00,000 --> 00:00:01,500\nHello\n\n"
            b"2\n00:00:02,000 --> 00:00:03,500\n<i>World</i>\n\n")
USER_CONVERTED = opened("talk.txt") + confirm("1.500", "0.500") + DONE
OTHER_SETTINGS = b"length=4\ninterval=4\n"  # a file that must not be read
# Windows reads only the file beside the executable.
BESIDE_ON_WINDOWS = dict(stdout=BANNER + CONVERTED, want={"talk.txt.srt": TALK_SRT})
ASKED_ON_WINDOWS = dict(stdout=BANNER + opened("talk.txt") + ASKED, stdin=b"2.33\n0.55\n\n\n",
                        want={"talk.txt.srt": TALK_SRT})


def user_settings_case(name, files, stdout, want, env=None, windows=None, stdin=b""):
    return Case(name, ["talk.txt"], BANNER + stdout, 0, files={**files, "talk.txt": TALK},
                want={"talk.txt.srt": want}, env=env or {}, windows=windows or {}, stdin=stdin)


USER_SETTINGS_CASES = [
    user_settings_case("the user's settings alone", {USER_FILE: USER_SETTINGS}, USER_CONVERTED,
                       USER_SRT, windows=ASKED_ON_WINDOWS),
    user_settings_case("only the settings beside the executable",
                       {"config/srtkit": Dir(), "initsrt.txt": SETTINGS}, CONVERTED, TALK_SRT),
    user_settings_case("both settings files: the user's win",
                       {USER_FILE: USER_SETTINGS, "initsrt.txt": SETTINGS}, USER_CONVERTED,
                       USER_SRT, windows=BESIDE_ON_WINDOWS),
    user_settings_case("neither settings file: the message once", {"config/srtkit": Dir()},
                       opened("talk.txt") + ASKED, TALK_SRT, stdin=b"2.33\n0.55\n\n\n"),
    user_settings_case("the user's file is not merged with the one beside the executable",
                       {USER_FILE: b"length=3\n", "initsrt.txt": SETTINGS},
                       opened("talk.txt") + "長さ 3.000 秒\n" + ASK_INTERVAL + confirm("3.000", "1.000")
                       + DONE,
                       b"1\n00:00:00,000 --> 00:00:03,000\nHello\n\n"
                       b"2\n00:00:04,000 --> 00:00:07,000\n<i>World</i>\n\n",
                       stdin=b"1\n", windows=BESIDE_ON_WINDOWS),
    user_settings_case("XDG_CONFIG_HOME set: not ~/.config",
                       {USER_FILE: USER_SETTINGS, HOME_FILE: OTHER_SETTINGS, "initsrt.txt": SETTINGS},
                       USER_CONVERTED, USER_SRT, windows=BESIDE_ON_WINDOWS),
    *[user_settings_case(f"XDG_CONFIG_HOME {kind}: ~/.config",
                         {HOME_FILE: USER_SETTINGS, USER_FILE: OTHER_SETTINGS,
                          "initsrt.txt": SETTINGS},
                         USER_CONVERTED, USER_SRT, env={"XDG_CONFIG_HOME": value},
                         windows=BESIDE_ON_WINDOWS)
      # A relative one would name config/ in the folder the tool runs in.
      for kind, value in (("unset", None), ("empty", ""), ("relative", "config"))],
    *[user_settings_case(f"HOME {kind} and XDG_CONFIG_HOME unset: only the file beside",
                         {HOME_FILE: OTHER_SETTINGS, "initsrt.txt": SETTINGS}, CONVERTED, TALK_SRT,
                         env={"HOME": value, "XDG_CONFIG_HOME": None})
      for kind, value in (("unset", None), ("empty", ""), ("relative", "home"))],
    user_settings_case("HOME unset, XDG_CONFIG_HOME set", {USER_FILE: USER_SETTINGS},
                       USER_CONVERTED, USER_SRT, env={"HOME": None}, windows=ASKED_ON_WINDOWS),
    *[user_settings_case(f"the user's file {kind}: the one beside the executable",
                         {USER_FILE: content, "initsrt.txt": SETTINGS}, CONVERTED, TALK_SRT)
      for kind, content in (("cannot be read", Symlink("/proc/self/mem")),
                            ("is a folder", Dir()))],
]

cases = [
    Case("no argument", [], BANNER + HINTS, 1),
    Case("settings and a text file", ["talk.txt"], BANNER + CONVERTED, 0,
         files={"initsrt.txt": SETTINGS, "talk.txt": TALK}, want={"talk.txt.srt": TALK_SRT}),
    Case("renamed executable finds its settings", ["talk.txt"], BANNER + CONVERTED, 0,
         exe_name="subtitle-maker", files={"initsrt.txt": SETTINGS, "talk.txt": TALK},
         want={"talk.txt.srt": TALK_SRT}),
    # Code page 932 ends the form of 表 in the byte of '\'.
    Case("executable renamed 字幕表 finds its settings", ["talk.txt"], BANNER + CONVERTED, 0,
         exe_name="字幕表", files={"initsrt.txt": SETTINGS, "talk.txt": TALK},
         want={"talk.txt.srt": TALK_SRT}),
    Case("executable in a folder whose name holds 表", ["talk.txt"], BANNER + CONVERTED, 0,
         exe_name="字幕表/linecue", files={"字幕表/initsrt.txt": SETTINGS, "talk.txt": TALK},
         want={"talk.txt.srt": TALK_SRT}),
    Case("executable in a folder beyond 260 characters", ["talk.txt"], BANNER + CONVERTED, 0,
         exe_name=LONG_FOLDER + "/linecue",
         files={LONG_FOLDER + "/initsrt.txt": SETTINGS, "talk.txt": TALK},
         want={"talk.txt.srt": TALK_SRT}),
    Case("renamed executable in a folder with blanks and non-ASCII letters", ["talk.txt"],
         BANNER + CONVERTED, 0, exe_name="Meine Übersetzungen/subtitle maker",
         files={"Meine Übersetzungen/initsrt.txt": SETTINGS, "talk.txt": TALK},
         want={"talk.txt.srt": TALK_SRT}),
    Case("both values typed", ["talk.txt"],
         BANNER + opened("talk.txt") + NO_SETTINGS + ASK_LENGTH + "長さ 2.330 秒\n" + ASK_INTERVAL
         + confirm("2.330", "0.550") + DONE, 0,
         stdin=b"2.33\n0.55\n\n\n", files={"talk.txt": TALK}, want={"talk.txt.srt": TALK_SRT}),
    Case("only the interval asked for", ["talk.txt"],
         BANNER + opened("talk.txt") + "長さ 3.000 秒\n" + ASK_INTERVAL + confirm("3.000", "1.000")
         + DONE, 0,
         stdin=b"1\n", files={"initsrt.txt": b"length=3\n", "talk.txt": b"a\n"},
         want={"talk.txt.srt": b"1\n00:00:00,000 --> 00:00:03,000\na\n\n"}),
    Case("no number typed", ["talk.txt"],
         BANNER + opened("talk.txt") + NO_SETTINGS + ASK_LENGTH + "長さ 0.000 秒\n" + ASK_INTERVAL
         + confirm("0.000", "0.000") + DONE, 0,
         stdin=b"abc\n\n", files={"talk.txt": b"a\nb\n"},
         want={"talk.txt.srt": b"1\n00:00:00,000 --> 00:00:00,000\na\n\n"
                               b"2\n00:00:00,000 --> 00:00:00,000\nb\n\n"}),
    Case("negative length typed", ["talk.txt"],
         BANNER + opened("talk.txt") + NO_SETTINGS + ASK_LENGTH + "長さ -2.330 秒\n" + ASK_INTERVAL
         + confirm("-2.330", "0.000") + DONE, 0,
         stdin=b"-2.33\n0\n", files={"talk.txt": b"a\n"},
         want={"talk.txt.srt": b"1\n00:00:00,000 --> 00:00:-2,-329\na\n\n"}),
    Case("standard input at its end", ["talk.txt"], BANNER + CONVERTED, 0,
         files={"initsrt.txt": SETTINGS, "talk.txt": TALK}, want={"talk.txt.srt": TALK_SRT}),
    Case("only empty lines", ["blank.txt"],
         BANNER + opened("blank.txt") + confirm("2.330", "0.550") + DONE, 0,
         files={"initsrt.txt": SETTINGS, "blank.txt": b"\n\n\r\n"}, want={"blank.txt.srt": b""}),
    Case("path without a dot", ["README"], BANNER + opened("README") + confirm("2.330", "0.550") + DONE,
         0, files={"initsrt.txt": SETTINGS, "README": b"x\n"},
         want={"README.srt": b"1\n00:00:00,000 --> 00:00:02,330\nx\n\n"}),
    Case("only the first of two files", ["a.txt", "b.txt"],
         BANNER + opened("a.txt") + confirm("2.330", "0.550") + DONE, 0,
         files={"initsrt.txt": SETTINGS, "a.txt": b"a\n", "b.txt": b"b\n"},
         want={"a.txt.srt": b"1\n00:00:00,000 --> 00:00:02,330\na\n\n", "b.txt.srt": None}),
    Case("existing output replaced", ["talk.txt"], BANNER + CONVERTED, 0,
         files={"initsrt.txt": SETTINGS, "talk.txt": TALK, "talk.txt.srt": b"old" * 1000},
         want={"talk.txt.srt": TALK_SRT}),
    # Not nul.txt: on Windows that name is the null device.
    Case("nul byte kept", ["zero.txt"], BANNER + opened("zero.txt") + SETTLED, 0,
         files={"initsrt.txt": SETTINGS, "zero.txt": b"a\0b\n"},
         want={"zero.txt.srt": b"1\n00:00:00,000 --> 00:00:02,330\na\0b\n\n"}),
    Case("ctrl-z is an ordinary byte", ["talk.txt"], BANNER + CONVERTED, 0,
         files={"initsrt.txt": SETTINGS, "talk.txt": b"a\x1ab\n\x1a\nc\n"},
         want={"talk.txt.srt": b"1\n00:00:00,000 --> 00:00:02,330\na\x1ab\n\n"
                               b"2\n00:00:02,880 --> 00:00:05,210\n\x1a\n\n"
                               b"3\n00:00:05,760 --> 00:00:08,090\nc\n\n"}),
    Case("cr lf line ends", ["talk.txt"], BANNER + CONVERTED, 0,
         files={"initsrt.txt": b"length=2.33\r\ninterval=0.55\r\n",
                "talk.txt": TALK.replace(b"\n", b"\r\n")},
         want={"talk.txt.srt": TALK_SRT}),
    Case("path with blanks and non-ASCII letters", [NON_ASCII],
         BANNER.encode() + opened_arg(NON_ASCII) + SETTLED.encode(), 0,
         files={"initsrt.txt": SETTINGS, NON_ASCII: TALK}, want={NON_ASCII + ".srt": TALK_SRT}),
    Case("failed run removes its output from a non-ASCII path", [NON_ASCII],
         BANNER.encode() + opened_arg(NON_ASCII) + FINITE.encode(), 1,
         files={"initsrt.txt": b"length=nan\ninterval=1\n", NON_ASCII: TALK},
         want={NON_ASCII + ".srt": None}),
    Case("dot in a folder name and the file's own extension", [f"clips v1.2{SEP}talk.txt"],
         BANNER + opened(f"clips v1.2{SEP}talk.txt") + SETTLED, 0,
         files={"initsrt.txt": SETTINGS, "clips v1.2/talk.txt": TALK},
         want={"clips v1.2/talk.txt.srt": TALK_SRT}),
    Case("path longer than 260 characters", [LONG_PATH], BANNER + opened(LONG_PATH) + SETTLED, 0,
         files={"initsrt.txt": SETTINGS, LONG_FILE: TALK}, want={LONG_FILE + ".srt": TALK_SRT}),
    Case("other extension", ["movie.srt"], BANNER + "Files other than .txt.: movie.srt\n", 1,
         files={"movie.srt": b"x\n"}, want={"movie.srt.srt": None}, waits=True),
    Case("other extension, name beyond ASCII", ["字幕表 🎬.srt"],
         BANNER.encode() + b"Files other than .txt.: " + arg_bytes("字幕表 🎬.srt") + b"\n", 1,
         files={"字幕表 🎬.srt": b"x\n"}, waits=True),
    Case("capital extension", ["NOTES.TXT"], BANNER + "Files other than .txt.: NOTES.TXT\n", 1,
         files={"NOTES.TXT": b"x\n"}),
    Case("dot in the folder only", [f"old.clips{SEP}README"],
         BANNER + f"Files other than .txt.: old.clips{SEP}README\n", 1,
         files={"old.clips/README": b"x\n"}),
    Case("missing input", ["gone.txt"], BANNER, 1,
         stderr="Error opening input file: No such file or directory\n", want={"gone.txt.srt": None}, waits=True),
    Case("input is a directory", ["d.txt"], BANNER, 1,
         stderr="Error opening input file: Is a directory\n", files={"d.txt": Dir()},
         want={"d.txt.srt": None}, waits=True),
    Case("output name is a directory", ["talk.txt"], BANNER + opened("talk.txt"), 1,
         stderr="Error creating output file: Is a directory\n",
         files={"talk.txt": TALK, "talk.txt.srt": Dir()}, waits=True),
    Case("folder not writable", ["talk.txt"], BANNER + opened("talk.txt"), 1,
         stderr="Error creating output file: Permission denied\n",
         files={"initsrt.txt": SETTINGS, "talk.txt": TALK}, unprivileged=True,
         want={"talk.txt.srt": None},
         not_on=NEEDS_UNWRITABLE_FOLDER),
    Case("output name too long", [LONG_NAME], BANNER + opened(LONG_NAME), 1,
         stderr="Error creating output file: File name too long\n", files={LONG_NAME: b"x\n"},
         windows=WINDOWS_NAME_TOO_LONG),
    Case("disk full", ["talk.txt"], BANNER + opened("talk.txt") + confirm("2.330", "0.550"), 1,
         stderr="Error writing output file: No space left on device\n",
         files={"initsrt.txt": SETTINGS, "talk.txt": TALK, "talk.txt.srt": Symlink("/dev/full")},
         want={"talk.txt.srt": None}, waits=True, windows=WINDOWS_DEVICE_LINK),
    Case("input read error", ["mem.txt"], BANNER + opened("mem.txt") + confirm("2.330", "0.550"), 1,
         stderr="Error reading input file: Input/output error\n",
         files={"initsrt.txt": SETTINGS, "mem.txt": Symlink("/proc/self/mem")},
         want={"mem.txt.srt": None},
         windows=WINDOWS_READ_ERROR),
    Case("line longer than the memory allows", ["big.txt"],
         BANNER + opened("big.txt") + confirm("2.330", "0.550"), 1,
         stderr="Error reading input file: Cannot allocate memory\n", stdin=b"\n",
         files={"initsrt.txt": SETTINGS, "big.txt": LONGER_THAN_THE_LIMIT},
         want={"big.txt.srt": None}, waits=True, address_limit=ADDRESS_LIMIT,
         not_on=NEEDS_ADDRESS_LIMIT),
    # The reader's buffer grows without holding the old and the new one at once.
    Case("line of 40 MiB within twice its size of memory", ["long.txt"],
         BANNER + opened("long.txt") + SETTLED, 0,
         files={"initsrt.txt": SETTINGS, "long.txt": LONG_LINE + b"\n"},
         want={"long.txt.srt": b"1\n00:00:00,000 --> 00:00:02,330\n" + LONG_LINE + b"\n\n"},
         address_limit=2 * len(LONG_LINE) + ADDRESS_LIMIT // 4, not_on=NEEDS_ADDRESS_LIMIT),
    Case("settings file longer than the memory allows", ["talk.txt"],
         BANNER + opened("talk.txt") + ASKED, 0, stdin=b"2.33\n0.55\n\n\n",
         files={"initsrt.txt": Symlink("/dev/zero"), "talk.txt": TALK},
         want={"talk.txt.srt": TALK_SRT}, address_limit=ADDRESS_LIMIT, not_on=NEEDS_ADDRESS_LIMIT),
    Case("settings file read error", ["talk.txt"], BANNER + opened("talk.txt") + ASKED, 0,
         stdin=b"2.33\n0.55\n\n\n",
         files={"initsrt.txt": Symlink("/proc/self/mem"), "talk.txt": TALK},
         want={"talk.txt.srt": TALK_SRT}),
    Case("nan typed", ["talk.txt"],
         BANNER + opened("talk.txt") + NO_SETTINGS + ASK_LENGTH + "長さ nan 秒\n" + ASK_INTERVAL + FINITE,
         1, stdin=b"nan\n1\n", files={"talk.txt": TALK}, want={"talk.txt.srt": None}, waits=True),
    Case("infinite interval in the settings", ["talk.txt"], BANNER + opened("talk.txt") + FINITE, 1,
         files={"initsrt.txt": b"length=1\ninterval=inf\n", "talk.txt": TALK},
         want={"talk.txt.srt": None}),
    Case("cue time too large", ["talk.txt"],
         BANNER + opened("talk.txt") + "長さ 100000000000000000.000 秒\n" + ASK_INTERVAL
         + confirm("100000000000000000.000", "0.000") + beyond(2), 1,
         stdin=b"0\n\n", files={"initsrt.txt": b"length=1e17\n", "talk.txt": b"a\nb\n"},
         want={"talk.txt.srt": None}, waits=True),
    # 2^57 s, the longest time still split exactly, and the next double above it.
    Case("length at the bound", ["talk.txt"],
         BANNER + opened("talk.txt") + confirm("144115188075855872.000", "1.000") + DONE, 0,
         files={"initsrt.txt": b"length=144115188075855872\ninterval=1\n", "talk.txt": b"a\n"},
         want={"talk.txt.srt": b"1\n00:00:00,000 --> 40031996687737:44:32,000\na\n\n"}),
    Case("length beyond the bound refused before the confirmation", ["talk.txt"],
         BANNER + opened("talk.txt") + beyond(1), 1,
         files={"initsrt.txt": b"length=144115188075855904\ninterval=1\n", "talk.txt": b"a\n"},
         want={"talk.txt.srt": None}, waits=True),
    Case("huge length refused before the confirmation", ["talk.txt"],
         BANNER + opened("talk.txt") + beyond(1), 1,
         files={"initsrt.txt": b"length=1e308\ninterval=1\n", "talk.txt": TALK},
         want={"talk.txt.srt": None}, waits=True),
    Case("tenths summing to a second show it", ["talk.txt"],
         BANNER + opened("talk.txt") + "長さ 0.100 秒\n" + ASK_INTERVAL + confirm("0.100", "0.000")
         + DONE, 0,
         stdin=b"0\n", files={"initsrt.txt": b"length=0.1\n", "talk.txt": b"x\n" * 10},
         want={"talk.txt.srt": TENTHS_SRT}),
    Case("huge length refused keeps an existing output", ["talk.txt"],
         BANNER + opened("talk.txt") + beyond(1), 1,
         files={"initsrt.txt": b"length=1e308\ninterval=1\n", "talk.txt": TALK, "talk.txt.srt": OLD},
         want={"talk.txt.srt": OLD}, waits=True),
    # Until the user confirms, an existing output keeps its bytes, whatever ends the run.
    Case("ctrl-c at the confirmation keeps an existing output", ["talk.txt"],
         BANNER + opened("talk.txt") + confirm("2.330", "0.550"), -signal.SIGINT,
         files={"initsrt.txt": SETTINGS, "talk.txt": TALK, "talk.txt.srt": OLD},
         want={"talk.txt.srt": OLD}, waits=True, ended_by=signal.SIGINT, windows=KILLED),
    Case("window closed at the confirmation keeps an existing output", ["talk.txt"],
         BANNER + opened("talk.txt") + confirm("2.330", "0.550"), -signal.SIGHUP,
         files={"initsrt.txt": SETTINGS, "talk.txt": TALK, "talk.txt.srt": OLD},
         want={"talk.txt.srt": OLD}, waits=True, ended_by=signal.SIGHUP, windows=KILLED),
    Case("ctrl-c at the confirmation leaves a new output empty", ["talk.txt"],
         BANNER + opened("talk.txt") + confirm("2.330", "0.550"), -signal.SIGINT,
         files={"initsrt.txt": SETTINGS, "talk.txt": TALK}, want={"talk.txt.srt": b""},
         waits=True, ended_by=signal.SIGINT, windows=KILLED),
    Case("nan typed keeps an existing output", ["talk.txt"],
         BANNER + opened("talk.txt") + NO_SETTINGS + ASK_LENGTH + "長さ nan 秒\n" + ASK_INTERVAL + FINITE,
         1, stdin=b"nan\n1\n", files={"talk.txt": TALK, "talk.txt.srt": OLD},
         want={"talk.txt.srt": OLD}, waits=True),
    *[Case(f"output is the input through a {kind}", ["talk.txt"], BANNER + opened("talk.txt"), 1,
           stderr=SAME_FILE, files={"initsrt.txt": SETTINGS, "talk.txt": OLD, "talk.txt.srt": link},
           want={"talk.txt": OLD, "talk.txt.srt": OLD}, waits=True)
      for kind, link in (("hard link", Hardlink("talk.txt")), ("symbolic link", Symlink("talk.txt")))],
    Case("dangling link as the output creates its target", ["talk.txt"], BANNER + CONVERTED, 0,
         files={"initsrt.txt": SETTINGS, "talk.txt": TALK, "talk.txt.srt": Symlink("made.srt")},
         want={"made.srt": TALK_SRT}),
    Case("read-only existing output", ["talk.txt"], BANNER + opened("talk.txt"), 1,
         stderr="Error creating output file: Permission denied\n",
         files={"initsrt.txt": SETTINGS, "talk.txt": TALK, "talk.txt.srt": ReadOnly(OLD)},
         unprivileged=True, want={"talk.txt.srt": OLD}, waits=True, not_on=NEEDS_READ_ONLY_FILE),
    # Closed standard descriptors read as an empty console and write to none:
    # no file takes their numbers.
    *[Case(f"descriptors {' '.join(map(str, closed))} closed", ["talk.txt"],
           "" if 1 in closed else BANNER + CONVERTED, 0,
           files={"initsrt.txt": SETTINGS, "talk.txt": TALK}, want={"talk.txt.srt": TALK_SRT},
           closed=closed, not_on=WINE_CLOSED_CONSOLE if {0, 1} <= set(closed) else {})
      for closed in ((0,), (1,), (2,), (0, 1, 2))],
    Case("descriptor 0 closed: the prompts read nothing", ["talk.txt"],
         BANNER + opened("talk.txt") + NO_SETTINGS + ASK_LENGTH + "長さ 0.000 秒\n" + ASK_INTERVAL
         + confirm("0.000", "0.000") + DONE, 0, files={"talk.txt": b"2\n3\nx\n"},
         want={"talk.txt.srt": b"".join(b"%d\n00:00:00,000 --> 00:00:00,000\n%s\n\n" % (i + 1, t)
                                        for i, t in enumerate((b"2", b"3", b"x")))},
         closed=(0,)),
    Case("console pipe closed early", ["talk.txt"], "", 0,
         files={"initsrt.txt": SETTINGS, "talk.txt": TALK}, want={"talk.txt.srt": TALK_SRT},
         console_gone=True),
    Case("wildcard argument: the first match converted", ["*.txt"],
         BANNER + opened("a.txt") + SETTLED, 0,
         files={"initsrt.txt": SETTINGS, "a.txt": b"a\n", "b.txt": b"b\n"},
         want={"a.txt.srt": b"1\n00:00:00,000 --> 00:00:02,330\na\n\n", "b.txt.srt": None},
         not_on={"posix": "a POSIX shell expands wildcards before the tool starts",
                 "wine": "wine's universal C runtime leaves wildcard arguments unexpanded"}),
] + USER_SETTINGS_CASES + dropped_name_cases(BANNER, ".txt", ".srt", (TALK, TALK_SRT), SETTLED,
                       beside={"initsrt.txt": SETTINGS})

if __name__ == "__main__":
    main(cases)
