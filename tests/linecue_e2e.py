"""End-to-end cases for linecue."""

import dataclasses
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frame_cases import (ADDRESS_LIMIT, EXIT_LINE, NEEDS_ADDRESS_LIMIT,  # noqa: E402
                         NOT_UNDER_WINE_SIGNALS, WINE_CTRL_C, Tool, banner, dropped_name_cases,
                         frame_cases)
from harness import LOCALE, SEP, Case, Child, Dir, Symlink, arg_bytes, main  # noqa: E402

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
    """The refusal of a cue whose time lies below 0 or beyond the bound."""
    return f"Error: cue {cue} would start or end at a time that no time code can show.\n"


def input_ended(value):
    """The refusal when standard input ends at the prompt for the value."""
    return f"\nError: the input ended before the {value} was given.\n"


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
# wine cannot close a console window: that run is killed.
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
               beside={"initsrt.txt": SETTINGS}, convert=lambda text: cues(text))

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


def time_code(t):
    """A time in seconds as linecue's time code: fields cut toward zero one
    double operation at a time, the milliseconds lifted by 1e-15."""
    h = int(t / 3600.0)
    m = int((t - h * 3600) / 60.0)
    s = int(t - h * 3600 - m * 60)
    ms = int((t - h * 3600 - m * 60 - s + 1e-15) * 1000.0)
    if ms == 1000:
        ms, s = 0, s + 1
    return b"%02d:%02d:%02d,%03d" % (h, m, s, ms)


def cues(text, len_sec=2.33, iv=0.55):
    """The subtitles of a text whose lines end in LF, at linecue's rhythm."""
    out, start = [], 0.0
    for line in text.split(b"\n")[:-1]:
        if not line:
            continue
        end = len_sec + start
        out.append(b"%d\n%s --> %s\n%s\n\n" % (len(out) + 1, time_code(start), time_code(end), line))
        start = iv + end
    return b"".join(out)


def at_prompt(name, stdout, sig, settings=None, old=None, windows=None):
    """Ended at a prompt: a new output goes, an existing one stays as it was."""
    files = {"talk.txt": TALK, **({"initsrt.txt": settings} if settings else {})}
    if old is not None:
        files["talk.txt.srt"] = old
    return Case(name, ["talk.txt"], BANNER + opened("talk.txt") + stdout, -sig, files=files,
                want={"talk.txt.srt": old}, waits=True, ended_by=sig,
                windows=windows or WINE_CTRL_C)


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
    # As a file saved on Windows gives them, and with the other blanks that scanf
    # skips: the rest of an answer's line is no answer to the next prompt.
    *[Case(f"values typed with {what} before each line end", ["talk.txt"],
           BANNER + opened("talk.txt") + ASKED, 0,
           stdin=b"2.33%s\n0.55%s\n%s\n" % (blank, blank, blank), files={"talk.txt": TALK},
           want={"talk.txt.srt": TALK_SRT})
      for what, blank in (("CR", b"\r"), ("a vertical tab", b"\v"), ("a form feed", b"\f"))],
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
         + beyond(1), 1,
         stdin=b"-2.33\n0\n", files={"talk.txt": b"a\n"}, want={"talk.txt.srt": None}),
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
         child=Child(address_limit=2 * len(LONG_LINE) + ADDRESS_LIMIT // 4),
         not_on=NEEDS_ADDRESS_LIMIT),
    # A settings file that cannot be read is one not found: both values are asked for.
    *[Case(name, ["talk.txt"], BANNER + opened("talk.txt") + ASKED, 0, stdin=b"2.33\n0.55\n\n\n",
           files={"initsrt.txt": Symlink(target), "talk.txt": TALK},
           want={"talk.txt.srt": TALK_SRT}, **fields)
      for name, target, fields in (
          ("settings file longer than the memory allows", "/dev/zero",
           dict(child=Child(address_limit=ADDRESS_LIMIT), not_on=NEEDS_ADDRESS_LIMIT)),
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
           windows=WINE_CTRL_C if sig == signal.SIGINT else KILLED)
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
         ended_by=signal.SIGINT, windows=WINE_CTRL_C),
    Case("descriptor 0 closed: the prompts read nothing", ["talk.txt"],
         BANNER + opened("talk.txt") + NO_SETTINGS + ASK_LENGTH + input_ended("length"), 1,
         files={"talk.txt": b"2\n3\nx\n"}, want={"talk.txt.srt": None},
         child=Child(closed=(0,))),
    Case("wildcard argument: the first match converted", ["*.txt"],
         BANNER + opened("a.txt") + SETTLED, 0,
         files={"initsrt.txt": SETTINGS, "a.txt": b"a\n", "b.txt": b"b\n"},
         want={"a.txt.srt": b"1\n00:00:00,000 --> 00:00:02,330\na\n\n", "b.txt.srt": None},
         not_on={"posix": "a POSIX shell expands wildcards before the tool starts",
                 "wine": "wine's universal C runtime leaves wildcard arguments unexpanded"}),
] + USER_SETTINGS_CASES + dropped_name_cases(BANNER, ".txt", ".srt", (TALK, TALK_SRT), SETTLED,
                                             beside={"initsrt.txt": SETTINGS}) + [
    at_prompt("interrupt at the length prompt removes a new output",
              NO_SETTINGS + ASK_LENGTH, signal.SIGINT),
    at_prompt("SIGTERM at the length prompt keeps an existing output",
              NO_SETTINGS + ASK_LENGTH, signal.SIGTERM, old=OLD, windows=KILLED),
    dataclasses.replace(
        at_prompt("window closed at the interval prompt removes a new output",
                  "長さ 3.000 秒\n" + ASK_INTERVAL, signal.SIGHUP, settings=b"length=3\n"),
        not_on=NOT_UNDER_WINE_SIGNALS),
    at_prompt("interrupt at the interval prompt keeps an existing output",
              "長さ 3.000 秒\n" + ASK_INTERVAL, signal.SIGINT, settings=b"length=3\n", old=OLD),

]


# Values as users write them, and names that must not speak to the terminal.

def decimal_separator_cases():
    """The settings file and the prompts read a decimal point and a decimal comma
    alike, in a locale of either; the values print in the locale's form."""
    cases = []
    for locale, point in (("", "."), ("de_DE.UTF-8", ",")):
        length, interval = f"2{point}330", f"0{point}550"
        asked = (NO_SETTINGS + ASK_LENGTH + f"長さ {length} 秒\n" + ASK_INTERVAL
                 + confirm(length, interval) + DONE)
        for sep in ".,":
            where = f"{sep!r} in {locale or 'the C locale'}"
            cases += [
                Case(f"settings with {where}", ["talk.txt"],
                     BANNER + opened("talk.txt") + confirm(length, interval) + DONE, 0,
                     files={"initsrt.txt": SETTINGS.replace(b".", sep.encode()), "talk.txt": TALK},
                     want={"talk.txt.srt": TALK_SRT}, locale=locale),
                Case(f"values typed with {where}", ["talk.txt"],
                     BANNER + opened("talk.txt") + asked, 0,
                     stdin=f"2{sep}33\n0{sep}55\n\n\n".encode(), files={"talk.txt": TALK},
                     want={"talk.txt.srt": TALK_SRT}, locale=locale),
            ]
    return cases


# The settings as Notepad saves them, with CR LF line ends.
NOTEPAD_SETTINGS = "length=2.33\r\ninterval=0.55\r\n"
SETTINGS_ENCODINGS = [
    ("UTF-8", NOTEPAD_SETTINGS.encode()),
    ("UTF-8 with a byte-order mark", b"\xef\xbb\xbf" + NOTEPAD_SETTINGS.encode()),
    ("UTF-16 LE", b"\xff\xfe" + NOTEPAD_SETTINGS.encode("utf-16-le")),
    ("UTF-16 BE", b"\xfe\xff" + NOTEPAD_SETTINGS.encode("utf-16-be")),
]
settings_encoding_cases = [
    Case(f"settings file in {encoding}", ["talk.txt"], BANNER + CONVERTED, 0,
         files={"initsrt.txt": settings, "talk.txt": TALK}, want={"talk.txt.srt": TALK_SRT})
    for encoding, settings in SETTINGS_ENCODINGS
]

# No time code shows a time below 0: the first cue is refused before the
# confirmation, a later one where it is met.
OVERLAPPING_SRT = (b"1\n00:00:00,000 --> 00:00:02,000\nHello\n\n"
                   b"2\n00:00:01,000 --> 00:00:03,000\n<i>World</i>\n\n")
negative_time_cases = [
    Case("negative length in the settings", ["talk.txt"], BANNER + opened("talk.txt") + beyond(1), 1,
         files={"initsrt.txt": b"length=-2.33\ninterval=0.55\n", "talk.txt": TALK},
         want={"talk.txt.srt": None}, waits=True),
    Case("negative length with an input of no line", ["blank.txt"],
         BANNER + opened("blank.txt") + beyond(1), 1,
         files={"initsrt.txt": b"length=-1\ninterval=1\n", "blank.txt": b"\n\n"},
         want={"blank.txt.srt": None}, waits=True),
    Case("negative length keeps an existing output", ["talk.txt"],
         BANNER + opened("talk.txt") + beyond(1), 1,
         files={"initsrt.txt": b"length=-2.33\ninterval=0.55\n", "talk.txt": TALK,
                "talk.txt.srt": OLD},
         want={"talk.txt.srt": OLD}, waits=True),
    Case("negative interval that keeps every time at 0 or more", ["talk.txt"],
         BANNER + opened("talk.txt") + confirm("2.000", "-1.000") + DONE, 0,
         files={"initsrt.txt": b"length=2\ninterval=-1\n", "talk.txt": TALK},
         want={"talk.txt.srt": OVERLAPPING_SRT}),
    # Cue 2 would start before 0 whatever the input holds: refused before the
    # confirmation, so an existing output is never emptied for it.
    *[Case(f"length and interval adding up to less than 0, {lines}{what}", ["talk.txt"],
           BANNER + opened("talk.txt") + beyond(2), 1,
           files={"initsrt.txt": b"length=1\ninterval=-1.5\n", "talk.txt": text, **old},
           want={"talk.txt.srt": kept}, waits=True)
      for lines, text in (("two lines", TALK), ("one line", b"Hello\n"))
      for what, old, kept in (("", {}, None), (", an existing output kept", {"talk.txt.srt": OLD}, OLD))],
]


def input_end_cases():
    """The end of standard input at a prompt, before any number, ends the run
    there: an existing output stays as it was, a created one goes."""
    length_ended = NO_SETTINGS + ASK_LENGTH + input_ended("length")
    prompts = [
        ("the length prompt", b"", {}, length_ended),
        ("the length prompt after blank lines", b"\n \t\n", {}, length_ended),
        ("the interval prompt", b"", {"initsrt.txt": b"length=3\n"},
         "長さ 3.000 秒\n" + ASK_INTERVAL + input_ended("interval")),
        ("the interval prompt after a length typed", b"2.33\n", {},
         NO_SETTINGS + ASK_LENGTH + "長さ 2.330 秒\n" + ASK_INTERVAL + input_ended("interval")),
    ]
    return [
        Case(f"input ended at {prompt}{what}", ["talk.txt"], BANNER + opened("talk.txt") + printed, 1,
             stdin=stdin, files={"talk.txt": TALK, **settings, **old},
             want={"talk.txt.srt": kept})
        for prompt, stdin, settings, printed in prompts
        for what, old, kept in (("", {}, None), (", an existing output kept", {"talk.txt.srt": OLD}, OLD))
    ] + [
        # Text that is no number still leaves 0, and the waits go on at the end.
        Case("text that is no number, then the end of input", ["talk.txt"],
             BANNER + opened("talk.txt") + NO_SETTINGS + ASK_LENGTH + "長さ 0.000 秒\n" + ASK_INTERVAL
             + confirm("0.000", "0.000") + DONE, 0,
             stdin=b"abc", files={"talk.txt": b"a\n"},
             want={"talk.txt.srt": b"1\n00:00:00,000 --> 00:00:00,000\na\n\n"}),
    ]


# A name's control characters show as '?' on the console, C1 controls too; the
# files are the names as given.
NO_CONTROL_NAMES = {"windows": "Windows names hold no control characters, and Windows prints "
                               "the argument as its code page gives it"}
CONTROL_NAMES = [("ESC", "clear\x1b[2J"), ("colour", "\x1b[31mred\x1b[0m"),
                 ("window title", "\x1b]2;title\x07"), ("newline", "fake\nError writing"),
                 ("DEL", "del\x7f"), ("tab", "a\tb"), ("C1 in UTF-8", "csi\u009b2J")]


def shown(name):
    return "".join("?" if ord(c) < 0x20 or 0x7f <= ord(c) <= 0x9f else c for c in name)


def raw(name):
    """A name of raw bytes, as the file system and the argument carry it."""
    return name.decode("utf-8", "surrogateescape")


# What each locale shows of names whose bytes an 8-bit terminal, or a
# multibyte character set, would take as controls.
LOCALE_NAMES = [
    ("raw C1 bytes", "C", b"b\x9b2J\x9b41mRED\x9d0;HIJACKED\x9c", b"b?2J?41mRED?0;HIJACKED?"),
    ("C1 in UTF-8", "C", "csi\u009b2J".encode(), b"csi\xc2?2J"),
    ("raw C1 bytes", "", b"b\x9b2J", b"b\x9b2J"),  # the suite's own C.UTF-8
    ("Latin-1 letters and C1", "en_US.ISO-8859-1", b"caf\xe9\x9b2J", b"caf\xe9?2J"),
    ("half-width katakana and C1", "ja_JP.EUC-JP", b"\x8e\xb1\x8e\xdd\x9b2J", b"\x8e\xb1\x8e\xdd?2J"),
]


# The character sets beyond ASCII, Latin-1 and UTF-8 are read through glibc's
# gconv modules.
NEEDS_GCONV = {"qemu": "Debian's cross C libraries of the targets other than i386 hold no "
                       "gconv modules"}

control_name_cases = [
    Case(f"name with {kind}", [name + ".txt"],
         BANNER + opened(shown(name + ".txt")) + SETTLED, 0,
         files={"initsrt.txt": SETTINGS, name + ".txt": TALK}, want={name + ".txt.srt": TALK_SRT},
         not_on=NO_CONTROL_NAMES)
    for kind, name in CONTROL_NAMES
] + [
    Case(f"name with {kind} in {locale or LOCALE}", [raw(name + b".txt")],
         BANNER.encode() + b"input_file: " + want + b".txt\noutput_file: " + want + b".txt.srt\n"
         + SETTLED.encode(), 0,
         files={"initsrt.txt": SETTINGS, raw(name + b".txt"): TALK},
         want={raw(name + b".txt.srt"): TALK_SRT}, locale=locale,
         not_on={**NO_CONTROL_NAMES, **(NEEDS_GCONV if "EUC" in locale else {})})
    for kind, locale, name, want in LOCALE_NAMES
] + [
    Case("other extension, name with ESC", ["\x1b[2Jmovie.srt"],
         BANNER + "Files other than .txt.: ?[2Jmovie.srt\n", 1,
         files={"\x1b[2Jmovie.srt": b"x\n"}, want={"\x1b[2Jmovie.srt.srt": None},
         not_on=NO_CONTROL_NAMES),
]

cases += (decimal_separator_cases() + settings_encoding_cases + negative_time_cases
          + input_end_cases() + control_name_cases)

if __name__ == "__main__":
    main(cases)
