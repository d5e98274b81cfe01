// Windows' side of the types in platform.h.
#pragma once

#include <string>

namespace platform {

// Files are opened in binary mode and LineReader/OutputFile translate CR LF
// themselves, so that a Ctrl-Z byte is ordinary data and nothing after it is lost.
inline constexpr bool kCrlfLineEnds = true;
// Windows names files in UTF-16: only the wide interfaces reach every name.
using PathChar = wchar_t;

// A folder held open without delete sharing, so that it cannot be renamed or
// removed while the run lasts: Windows has no calls relative to a folder's handle.
// The handle is closed with it, for the folder to be removable again.
struct Folder {
  Folder() = default;
  ~Folder();
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;

  void* handle = nullptr;
  std::wstring path;  // full, with its trailing separator
};

// The run's output: where its name is, what the name held when the run found
// it, and the new file. What an interrupt reads (linked) is changed only while
// interrupts wait.
struct Output {
  Folder folder;       // the output name's folder: the input's, or past a link its target's
  std::wstring name;   // the output's name in that folder
  bool found = false;  // the name led to a file, whose identity follows
  unsigned long volume = 0, index_high = 0, index_low = 0;
  bool in_place = false;  // a device, written as it is
  int fd = -1;            // the file written
  std::wstring hidden;    // the new file's own name, removed when its handle closes
  std::wstring linked;    // its second name, from the link to the rename
};

}  // namespace platform
