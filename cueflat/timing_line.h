// Recognises a SubRip timing line by its shape alone.
#pragma once

#include <string_view>

// True exactly when sscanf(line, "%19s --> %19s", a, b) would convert both
// words: optional blanks, a first word of which at most 19 bytes are taken,
// optional blanks, "-->", optional blanks and a second word; anything after it
// is ignored. The words themselves are not examined. A NUL byte counts as an
// ordinary byte of a word.
bool is_timing_line(std::string_view line);

// The same answer for a line whose first "-->" starts at byte arrow, as its
// caller found it, in fewer steps: in the usual timing line the first word
// ends at the blanks before the arrow, so only that word is looked at.
bool is_timing_line(std::string_view line, std::size_t arrow);
