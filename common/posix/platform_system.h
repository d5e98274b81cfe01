// POSIX's side of the types in platform.h.
#pragma once

#include <string>

namespace platform {

// Text files end their lines in LF, as the bytes are written.
inline constexpr bool kCrlfLineEnds = false;
// POSIX names files in bytes.
using PathChar = char;

// An open output with what it takes to remove it later from a signal handler:
// the name resolved in advance, and the identity that it must still lead to.
struct Output {
  int fd = -1;
  bool created = false;  // the name led to no file
  std::string target;    // the file the name leads to, every link resolved
  unsigned long long device = 0;
  unsigned long long inode = 0;
};

}  // namespace platform
