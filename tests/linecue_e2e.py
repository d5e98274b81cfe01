"""End-to-end cases for linecue."""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e import (ADDRESS_LIMIT, EXIT_LINE, NEEDS_ADDRESS_LIMIT, SEP, Case, Symlink,  # noqa: E402
                 Tool, arg_bytes, banner, dropped_name_cases, frame_cases, main)

TITLE = "--- linecue version 0.03 ---"
BANNER = banner(TITLE)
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
# For the frame's cases: the settings beside the input, so that the tool asks
# nothing and confirms; a failed run waits for Enter.
LINECUE = Tool(title=TITLE, ext=".txt", suffix=".srt", hints=HINTS,
               refusal="Files other than .txt.: {}\n",
               refused=[("other extension", "movie.srt"),
                        ("other extension, name beyond ASCII", "字幕表 🎬.srt"),
                        ("capital extension", "NOTES.TXT"),
                        ("dot in the folder only", "old.clips/README")],
               waits_on_failure=True, sample=(TALK, TALK_SRT),
               confirmation=confirm("2.330", "0.550"), answers=b"\n", done=DONE,
               beside={"initsrt.txt": SETTINGS})


def placed(name, exe_name):
    """The settings beside an executable so named and placed are found."""
    folder = exe_name.rpartition("/")[0]
    settings = (folder + "/" if folder else "") + "initsrt.txt"
    return Case(name, ["talk.txt"], BANNER + CONVERTED, 0, exe_name=exe_name,
                files={settings: SETTINGS, "talk.txt": TALK}, want={"talk.txt.srt": TALK_SRT})


def refused_runs(names, stdout, files, stdin=b""):
    """A run refused before its conversion, under the first name with no output
    before it (none is left), under the second with one (it keeps its bytes)."""
    new, existing = names
    return [
        Case(new, ["talk.txt"], stdout, 1, stdin=stdin, files=files, want={"talk.txt.srt": None},
             waits=True),
        Case(existing, ["talk.txt"], stdout, 1, stdin=stdin, files={**files, "talk.txt.srt": OLD},
             want={"talk.txt.srt": OLD}, waits=True),
    ]


# A settings file that gives 0 gives nothing: that value is asked for.
ZERO_SETTINGS = [
    ("zero length in the settings file is asked for", b"length=0\ninterval=0.55\n", b"2.33\n",
     ASK_LENGTH),
    ("zero interval in the settings file is asked for", b"length=2.33\ninterval=0.0\n", b"0.55\n",
     "長さ 2.330 秒\n" + ASK_INTERVAL),
    ("zero length and interval in the settings file are asked for",
     b"length=0.000\ninterval=0e3\n", b"2.33\n0.55\n", ASK_LENGTH + "長さ 2.330 秒\n" + ASK_INTERVAL),
]

cases = frame_cases(LINECUE) + [
    placed("settings and a text file", ""),
    placed("renamed executable finds its settings", "subtitle-maker"),
    # Code page 932 ends the form of 表 in the byte of '\'.
    placed("executable renamed 字幕表 finds its settings", "字幕表"),
    placed("executable in a folder whose name holds 表", "字幕表/linecue"),
    placed("executable in a folder beyond 260 characters", LONG_FOLDER + "/linecue"),
    placed("renamed executable in a folder with blanks and non-ASCII letters",
           "Meine Übersetzungen/subtitle maker"),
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
    # The reader's buffer grows without holding the old and the new one at once.
    Case("line of 40 MiB within twice its size of memory", ["long.txt"],
         BANNER + opened("long.txt") + SETTLED, 0,
         files={"initsrt.txt": SETTINGS, "long.txt": LONG_LINE + b"\n"},
         want={"long.txt.srt": b"1\n00:00:00,000 --> 00:00:02,330\n" + LONG_LINE + b"\n\n"},
         address_limit=2 * len(LONG_LINE) + ADDRESS_LIMIT // 4, not_on=NEEDS_ADDRESS_LIMIT),
    # A settings file that cannot be read is one not found: both values are asked for.
    *[Case(name, ["talk.txt"], BANNER + opened("talk.txt") + ASKED, 0, stdin=b"2.33\n0.55\n\n\n",
           files={"initsrt.txt": Symlink(target), "talk.txt": TALK},
           want={"talk.txt.srt": TALK_SRT}, **fields)
      for name, target, fields in (
          ("settings file longer than the memory allows", "/dev/zero",
           dict(address_limit=ADDRESS_LIMIT, not_on=NEEDS_ADDRESS_LIMIT)),
          ("settings file read error", "/proc/self/mem", {}))],
    *[Case(name, ["talk.txt"], BANNER + opened("talk.txt") + asked + SETTLED, 0, stdin=typed,
           files={"initsrt.txt": settings, "talk.txt": TALK}, want={"talk.txt.srt": TALK_SRT})
      for name, settings, typed, asked in ZERO_SETTINGS],
    *refused_runs(("nan typed", "nan typed keeps an existing output"),
                  BANNER + opened("talk.txt") + NO_SETTINGS + ASK_LENGTH + "長さ nan 秒\n"
                  + ASK_INTERVAL + FINITE, files={"talk.txt": TALK}, stdin=b"nan\n1\n"),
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
    *refused_runs(("length beyond the bound refused before the confirmation",
                   "length beyond the bound refused keeps an existing output"),
                  BANNER + opened("talk.txt") + beyond(1),
                  files={"initsrt.txt": b"length=144115188075855904\ninterval=1\n", "talk.txt": b"a\n"}),
    *refused_runs(("huge length refused before the confirmation",
                   "huge length refused keeps an existing output"),
                  BANNER + opened("talk.txt") + beyond(1),
                  files={"initsrt.txt": b"length=1e308\ninterval=1\n", "talk.txt": TALK}),
    Case("tenths summing to a second show it", ["talk.txt"],
         BANNER + opened("talk.txt") + "長さ 0.100 秒\n" + ASK_INTERVAL + confirm("0.100", "0.000")
         + DONE, 0,
         stdin=b"0\n", files={"initsrt.txt": b"length=0.1\n", "talk.txt": b"x\n" * 10},
         want={"talk.txt.srt": TENTHS_SRT}),
    # Until the user confirms, an existing output keeps its bytes, whatever ends the run.
    *[Case(name, ["talk.txt"], BANNER + opened("talk.txt") + confirm("2.330", "0.550"), -sig,
           files={"initsrt.txt": SETTINGS, "talk.txt": TALK, **old},
           want={"talk.txt.srt": old.get("talk.txt.srt")}, waits=True, ended_by=sig,
           windows=KILLED)
      for name, sig, old in (
          ("ctrl-c at the confirmation keeps an existing output", signal.SIGINT,
           {"talk.txt.srt": OLD}),
          ("window closed at the confirmation keeps an existing output", signal.SIGHUP,
           {"talk.txt.srt": OLD}),
          ("ctrl-c at the confirmation removes a new output", signal.SIGINT, {}))],
    # The rest of the last answer's line goes with it: the confirmation waits
    # for an Enter of its own.
    Case("typed answers: the confirmation waits for its own Enter", ["talk.txt"],
         BANNER + opened("talk.txt") + NO_SETTINGS + ASK_LENGTH + "長さ 2.330 秒\n" + ASK_INTERVAL
         + confirm("2.330", "0.550"), -signal.SIGINT, stdin=b"2.33\n0.55 seconds\n",
         files={"talk.txt": TALK, "talk.txt.srt": OLD}, want={"talk.txt.srt": OLD}, waits=True,
         ended_by=signal.SIGINT, windows=KILLED),
    Case("descriptor 0 closed: the prompts read nothing", ["talk.txt"],
         BANNER + opened("talk.txt") + NO_SETTINGS + ASK_LENGTH + "長さ 0.000 秒\n" + ASK_INTERVAL
         + confirm("0.000", "0.000") + DONE, 0, files={"talk.txt": b"2\n3\nx\n"},
         want={"talk.txt.srt": b"".join(b"%d\n00:00:00,000 --> 00:00:00,000\n%s\n\n" % (i + 1, t)
                                        for i, t in enumerate((b"2", b"3", b"x")))},
         closed=(0,)),
    Case("wildcard argument: the first match converted", ["*.txt"],
         BANNER + opened("a.txt") + SETTLED, 0,
         files={"initsrt.txt": SETTINGS, "a.txt": b"a\n", "b.txt": b"b\n"},
         want={"a.txt.srt": b"1\n00:00:00,000 --> 00:00:02,330\na\n\n", "b.txt.srt": None},
         not_on={"posix": "a POSIX shell expands wildcards before the tool starts",
                 "wine": "wine's universal C runtime leaves wildcard arguments unexpanded"}),
] + dropped_name_cases(BANNER, ".txt", ".srt", (TALK, TALK_SRT), SETTLED,
                       beside={"initsrt.txt": SETTINGS})

if __name__ == "__main__":
    main(cases)
