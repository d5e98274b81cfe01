// Recognises a SubRip timing line by its shape alone.
#pragma once

#include <string_view>

// True exactly when sscanf(line, "%19s --> %19s", a, b) would convert both
// words: optional blanks, a first word of which at most 19 bytes are taken,
// optional blanks, "-->", optional blanks and a second word; anything after it
// is ignored. The words themselves are not examined. A NUL byte counts as an
// ordinary byte of a word.
bool is_timing_line(std::string_view line);
