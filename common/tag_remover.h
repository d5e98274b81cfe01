// Removes markup in angle brackets from one line of subtitle text.
#pragma once

#include <cstddef>
#include <string_view>

// Writes input without every "<...>" run to output, which must hold at least
// input.size() bytes; returns the output's length. A '>' outside a tag is
// text, so the arrow of a timing line stays; a '<' with no '>' after it on
// the line is text too, so "1 < 2" and the line end survive. A tag never
// spans lines.
std::size_t remove_tags(std::string_view input, char* output);
