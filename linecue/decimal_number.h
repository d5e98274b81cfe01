// Numbers as users write them: with a decimal point or a decimal comma,
// whatever the locale.
#pragma once

#include <cstddef>
#include <string_view>

// strtod's reading of the text, white space first, with '.' or ',' as the
// decimal separator: the first of the two that the text holds is the
// separator, and the other ends the number. Sets length to the bytes read,
// white space included, or to 0 when the text starts with no number; the
// value is then 0.0.
double read_decimal(std::string_view text, std::size_t& length);
