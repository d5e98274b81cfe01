#!/usr/bin/env python3
"""Writes a deterministic UTF-8 text file of about SIZE megabytes for linecue to convert.

Lines run from a few bytes to a few hundred, mixing ASCII, accented Latin and Japanese
words; about one line in eight is empty. The same size always gives the same bytes.
"""
import sys

WORDS = (
    "the of and to in is that it was for on are with as his they be at one have this "
    "from or had by word but what some we can out other were all there when up use your "
    "café naïve über façade señor déjà crème brûlée smörgåsbord "
    "こんにちは 字幕 時間 映画 音楽 今日 東京 ありがとう 日本語 テキスト"
).split()


def numbers(seed):
    """Endless 32-bit numbers from a linear congruential generator (fixed, unlike random's);
    their low bits repeat quickly, so only the high ones are used."""
    state = seed
    while True:
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        yield state


def lines(seed):
    """Endless lines."""
    for state in numbers(seed):
        kind = state >> 29  # 0..7
        if kind == 0:
            yield ""
            continue
        # Short lines are common, long ones rare: 1..4, 1..16 or 1..64 words.
        count = 1 + (state >> 8) % (4 << 2 * (kind % 3))
        start = (state >> 16) % len(WORDS)
        yield " ".join(WORDS[(start + i * 7) % len(WORDS)] for i in range(count))


def write_file(pieces):
    """Writes pieces (bytes) to the path of the command line until it holds SIZE megabytes
    (0.08 for 80 kB)."""
    size, path = int(float(sys.argv[1]) * 1_000_000), sys.argv[2]
    written = 0
    chunk = []
    with open(path, "wb") as out:
        for piece in pieces:
            chunk.append(piece)
            written += len(piece)
            if len(chunk) == 4096 or written >= size:
                out.write(b"".join(chunk))
                chunk.clear()
            if written >= size:
                break


def main():
    write_file((line + "\n").encode() for line in lines(seed=2024))


if __name__ == "__main__":
    main()
