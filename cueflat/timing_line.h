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

// For a "-->" at arrow in a buffer of lines that ends at end, and whose line
// starts at floor or later: the start of that line, if it is a timing line of
// the usual shape (the first word at the line's start, one blank, the arrow,
// one blank and the second word); null when it may be a line of any other
// shape, which is_timing_line then judges.
const char* usual_timing_line_start(const char* floor, const char* arrow, const char* end);
