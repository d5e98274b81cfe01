// POSIX's side of the types in platform.h.
#pragma once

#include <climits>
#include <string>

namespace platform {

// Text files end their lines in LF, as the bytes are written.
inline constexpr bool kCrlfLineEnds = false;
// POSIX names files in bytes.
using PathChar = char;

// A folder opened by itself (O_PATH), for the *at() calls.
struct Folder {
  int fd = -1;
};

// The run's output: where its name is, what the name held when the run opened
// it, and the new file. What an interrupt reads (folder, hidden) is changed only
// while interrupts wait.
struct Output {
  int folder = -1;        // the output name's folder: the input's, or past a link its target's
  std::string name;       // the output's name in that folder
  int found = -1;         // what the name held (O_PATH), or -1: nothing
  bool in_place = false;  // a device or a pipe, written as it is
  bool unnamed = false;   // made with O_TMPFILE: it has no name until it is linked
  int fd = -1;            // the file written
  char hidden[NAME_MAX + 1] = "";  // the new file's own name while it has one
};

}  // namespace platform
