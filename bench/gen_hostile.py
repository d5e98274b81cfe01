#!/usr/bin/env python3
"""Writes COUNT deterministic hostile files into FOLDER, as name.txt and name.srt (the same
bytes), for comparing two builds of the tools byte for byte.

Each file mixes pieces of several kinds: dense runs of the bytes the tools look at
(<>-\\r\\n\\0, blanks, arrows), any bytes at all, timing lines with odd arrows and words of every
length around the usual ones, cues as real files hold them, lines of about 1.5 MB that cross
every block edge, CR LF and lone CR line ends, and sometimes no final line end.
Usage: gen_hostile.py COUNT FOLDER
"""
import os
import random
import sys

DENSE = b"<>-\r\n\0 \t:,0123456789-->"
ARROWS = (b"-->", b"->", b"--", b"--->", b"- ->", b"-- >", b"<-->", b"-->>")
BLANKS = (b"", b" ", b"\t", b"  ", b"\r", b"\v\f")


def timing_line(rand):
    words = [b"0" * rand.randint(0, 22), b"1" * rand.randint(0, 22)]
    if rand.random() < 0.5:
        h = rand.choice((0, 9, 99, 100, 999, 1000, 123456))
        words[0] = b"%02d:%02d:%02d,%03d" % (h, rand.randint(0, 59), rand.randint(0, 59),
                                              rand.randint(0, 999))
    return (rand.choice(BLANKS) + words[0] + rand.choice(BLANKS) + rand.choice(ARROWS) +
            rand.choice(BLANKS) + words[1] + rand.choice((b"", b" X1:100", b"\0")))


def cue(rand, number):
    text = rand.choice((b"<i>Hello</i>", b"a < b", b"<font color=#fff>x", b"Wait -- what?",
                        b"A --> B", b"", b"\xe5\xad\x97\xe5\xb9\x95"))
    return b"%d\n%s\n%s\n\n" % (number, timing_line(rand), text)


def piece(rand, number):
    kind = rand.randrange(9)
    if kind < 3:
        return bytes(rand.choice(DENSE) for _ in range(rand.randint(0, 200)))
    if kind == 3:
        return bytes(rand.randrange(256) for _ in range(rand.randint(0, 200)))
    if kind < 6:
        return timing_line(rand) + rand.choice((b"\n", b"\r\n", b"\r"))
    return cue(rand, number)


def long_line(rand):
    return b"<" * rand.randint(0, 2) + b"L" * rand.randint(1_400_000, 1_600_000) + b"\n"


def hostile(rand):
    size = rand.choice((2_000, 60_000, 1_200_000, 3_500_000))
    out = bytearray()
    number = 1
    long_lines = 0 if size < 1_000_000 else rand.randint(1, 2)
    while len(out) < size:
        if long_lines > 0 and rand.random() < 0.001:
            out += long_line(rand)
            long_lines -= 1
        out += piece(rand, number)
        number += 1
    if rand.random() < 0.3:
        out = out.replace(b"\n", b"\r\n")
    if rand.random() < 0.3:
        out = out.rstrip(b"\r\n")
    return bytes(out)


def main():
    count, folder = int(sys.argv[1]), sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    rand = random.Random(24)
    for i in range(count):
        data = hostile(rand)
        for suffix in (".txt", ".srt"):
            with open(os.path.join(folder, f"hostile{i:02}{suffix}"), "wb") as out:
                out.write(data)


if __name__ == "__main__":
    main()
