// Where a line starts, looked for back from a byte in it.
#pragma once

#include <cstdint>

#include "byte_words.h"

// The start of the line that holds p, within lines that start at begin.
// Eight bytes at a time: it mostly looks back over a cue number.
inline const char* line_start(const char* begin, const char* p) {
  for (; p - begin >= 8; p -= 8) {
    const std::uint64_t newlines = byte_words::equal_to(byte_words::load(p - 8), '\n');
    if (newlines != 0) return p - 8 + byte_words::last_marked(newlines) + 1;
  }
  while (p != begin && p[-1] != '\n') --p;
  return p;
}
