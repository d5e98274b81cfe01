// Windows text mode's line-end translation on reading, done by the tools
// themselves so that a Ctrl-Z byte is ordinary data.
#pragma once

#include <cstddef>

// Turns each CR LF in data into LF, in place; a lone CR stays. Returns the new size.
std::size_t collapse_crlf(char* data, std::size_t size);
