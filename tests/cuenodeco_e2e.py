"""End-to-end cases for cuenodeco."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frame_cases import EXIT_LINE, banner, dropped_name_cases, srt_tool_cases  # noqa: E402
from harness import Case, main  # noqa: E402

TITLE = "--- cuenodeco version 0.01 ---"
TAGGED = (b"1\n00:00:01,000 --> 00:00:02,000\n<i>Hello</i> <font color=#ffff00>World</font>\n\n"
          b"2\n00:00:03,000 --> 00:00:04,000\n1 < 2 > 0\n")
ANY_BYTES = bytes(b for b in range(256) if b != ord("<")) * 40


def converted(name, text, want):
    out = name + "_nodeco.srt"
    return Case(name, [name], banner(TITLE) + f"input_file: {name}\noutput_file: {out}\n" + EXIT_LINE,
                0, files={name: text}, want={out: want})


cases = srt_tool_cases(TITLE, "_nodeco.srt") + [
    converted("tagged.srt", TAGGED,
              b"1\n00:00:01,000 --> 00:00:02,000\nHello World\n\n"
              b"2\n00:00:03,000 --> 00:00:04,000\n1  0\n"),
    converted("empty.srt", b"", b""),
    converted("no-markup.srt", ANY_BYTES, ANY_BYTES),
    converted("unclosed.srt", b"a < b\nc\n", b"a < b\nc\n"),
    converted("long.srt", b"x" * 100000 + b"<b>y</b>\n", b"x" * 100000 + b"y\n"),
] + dropped_name_cases(banner(TITLE), ".srt", "_nodeco.srt", (b"<i>a</i>\n", b"a\n"), EXIT_LINE)

if __name__ == "__main__":
    main(cases)
