#!/usr/bin/env python3
"""Writes a deterministic SubRip file of about SIZE megabytes for cueflat and cuenodeco.

Cues as a subtitle file holds them: the cue number, the timing line, one or two text lines
of 15 to 45 characters (ASCII, accented Latin or Japanese words) and an empty line. About a
third of the cues carry markup (<i>, <b>, <font color=...>), and one cue in eight ends its
lines with CR LF. The same size always gives the same bytes.
"""
import sys

from gen_text import WORDS, numbers, write_file

TAGS = (
    ("<i>", "</i>"),
    ("<b>", "</b>"),
    ('<font color="#ffff00">', "</font>"),
    ("<font color=#80c0ff>", "</font>"),
    ("<i><b>", "</b></i>"),
)


def time_code(ms):
    return f"{ms // 3600000:02}:{ms // 60000 % 60:02}:{ms // 1000 % 60:02},{ms % 1000:03}"


def text_line(r):
    """15 to 45 characters of words, the way subtitle lines run."""
    limit = 15 + (r >> 16) % 31
    start = (r >> 24) % len(WORDS)
    words = []
    length = -1
    while length < limit:
        word = WORDS[(start + len(words) * 7) % len(WORDS)]
        words.append(word)
        length += len(word) + 1
    return " ".join(words)


def cues(seed):
    """Endless cues, each as the bytes of its four or five lines."""
    rand = numbers(seed)
    start_ms = 1000
    number = 1
    while True:
        text = [text_line(next(rand)) for _ in range(1 + (next(rand) >> 31))]
        markup = next(rand)
        if markup >> 29 < 3:  # 3 in 8
            opening, closing = TAGS[(markup >> 16) % len(TAGS)]
            line = (markup >> 24) % len(text)
            text[line] = opening + text[line] + closing
        end_ms = start_ms + 1000 + (next(rand) >> 16) % 4000
        lines = [str(number), f"{time_code(start_ms)} --> {time_code(end_ms)}", *text, ""]
        line_end = "\r\n" if next(rand) >> 29 == 0 else "\n"  # 1 in 8
        yield "".join(line + line_end for line in lines).encode()
        start_ms = end_ms + 100 + (next(rand) >> 16) % 900
        number += 1


def main():
    write_file(cues(seed=2025))


if __name__ == "__main__":
    main()
