// Recognises a SubRip timing line by its shape alone, where cueflat meets an
// arrow.
#pragma once

// For an arrow "-->" at arrow, the first of its line, in a buffer of whole
// lines that starts at begin, the line ending at stop (after its '\n', or at
// the buffer's end): the start of the line when it is a timing line, else
// null. A line is one exactly when sscanf(line, "%19s --> %19s", a, b) would
// convert both words: optional blanks, a first word of which at most 19 bytes
// are taken, optional blanks, "-->", optional blanks and a second word;
// anything after it is ignored. The words themselves are not examined. A NUL
// byte counts as an ordinary byte of a word.
const char* timing_line_start(const char* begin, const char* arrow, const char* stop);
