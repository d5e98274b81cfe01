"""End-to-end cases for cueflat."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frame_cases import (ADDRESS_LIMIT, EXIT_LINE, NEEDS_ADDRESS_LIMIT, banner,  # noqa: E402
                         dropped_name_cases, srt_tool_cases)
from harness import Case, Child, Sparse, main  # noqa: E402

TITLE = "--- cueflat version 0.02 ---"
TWO_CUES = (b"1\n00:00:01,000 --> 00:00:02,000\n<i>Hello</i>\nWorld\n\n"
            b"2\n00:00:03,000 --> 00:00:04,000\nBye\n\n")
LAST_C1_NAME = b"a\x9fb.srt".decode("utf-8", "surrogateescape")  # the bytes as the file system has them


def converted(name, text, want):
    out = name + ".txt"
    return Case(name, [name], banner(TITLE) + f"input_file: {name}\noutput_file: {out}\n" + EXIT_LINE,
                0, files={name: text}, want={out: want})


cases = srt_tool_cases(TITLE, ".txt") + [
    converted("talk.srt", TWO_CUES, b"Hello\nWorld\n\nBye\n\n"),
    converted("empty.srt", b"", b""),
    converted("cr-lf.srt", TWO_CUES.replace(b"\n", b"\r\n"), b"Hello\r\nWorld\r\n\r\nBye\r\n\r\n"),
    converted("unclosed.srt", b"1\n0:01 --> 0:02\n1 < 2\nand more\n", b"1 < 2\nand more\n"),
    converted("zero.srt", b"1\n0:01 --> 0:02\na\0b\n", b"a\0b\n"),  # nul.srt: Windows' null device
    converted("long.srt", b"1\n0:01 --> 0:02\n" + b"x" * 100000 + b"<i>y</i>\n\n2\n0:03 --> 0:04\nz",
              b"x" * 100000 + b"y\n\nz"),
    # The reader holds it, but the copy that waits for the next buffer does not
    # fit; the memory's handler ends the run at once, as every failure of cueflat.
    Case("last line too long to hold back", ["big.srt"],
         banner(TITLE) + "input_file: big.srt\noutput_file: big.srt.txt\n", 1,
         stderr="Error reading input file: Cannot allocate memory\n",
         files={"big.srt": Sparse(30 << 20)}, want={"big.srt.txt": None}, waits=False,
         child=Child(address_limit=ADDRESS_LIMIT), not_on=NEEDS_ADDRESS_LIMIT),
    # In a single-byte locale the last C1 control, 0x9F, shows as '?' too.
    Case("name with the byte 0x9F in C", [LAST_C1_NAME],
         banner(TITLE) + "input_file: a?b.srt\noutput_file: a?b.srt.txt\n" + EXIT_LINE, 0,
         files={LAST_C1_NAME: TWO_CUES}, want={LAST_C1_NAME + ".txt": b"Hello\nWorld\n\nBye\n\n"},
         locale="C", not_on={"windows": "Windows names hold no control characters"}),
] + dropped_name_cases(banner(TITLE), ".srt", ".txt", (TWO_CUES, b"Hello\nWorld\n\nBye\n\n"),
                       EXIT_LINE)

if __name__ == "__main__":
    main(cases)
