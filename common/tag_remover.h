// Removes markup in angle brackets from subtitle text.
#pragma once

#include <cstddef>
#include <string_view>

// Writes input without every "<...>" run to output, which must hold at least
// input.size() bytes and may be input itself; returns the output's length.
// Input is one or more lines: a tag never spans a line end, so the result is
// the same as for each line on its own. A '>' outside a tag is text, so the
// arrow of a timing line stays; a '<' with no '>' after it on its line is
// text too, so "1 < 2" and the line end survive.
std::size_t remove_tags(std::string_view input, char* output);
