// Windows' side of the types in platform.h.
#pragma once

namespace platform {

// Files are opened in binary mode and LineReader/OutputFile translate CR LF
// themselves, so that a Ctrl-Z byte is ordinary data and nothing after it is lost.
inline constexpr bool kCrlfLineEnds = true;
// Windows names files in UTF-16: only the wide interfaces reach every name.
using PathChar = wchar_t;

// An open output: the system removes or empties it through its own handle,
// from the console handler's thread too.
struct Output {
  int fd = -1;
  bool created = false;  // the name led to no file
};

}  // namespace platform
