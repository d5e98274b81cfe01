// Windows text mode's line-end translation, both ways, done by the tools
// themselves so that a Ctrl-Z byte is ordinary data.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// Reading: turns each CR LF in data into LF, in place; a lone CR stays.
// Returns the new size.
std::size_t collapse_crlf(char* data, std::size_t size);

// Writing in place: turns each '\n' of the size bytes at data into "\r\n";
// data must have room for one more byte per '\n'. Returns the new size.
std::size_t expand_lf_in_place(char* data, std::size_t size);

// Writing: hands put the pieces of bytes in order, each '\n' as "\r\n".
template <class Put>
void expand_lf(std::string_view bytes, Put put) {
  while (!bytes.empty()) {
    const auto* nl = static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()));
    if (nl == nullptr) break;
    const auto line = static_cast<std::size_t>(nl - bytes.data());
    put(bytes.substr(0, line));
    put(std::string_view("\r\n"));
    bytes.remove_prefix(line + 1);
  }
  put(bytes);
}
