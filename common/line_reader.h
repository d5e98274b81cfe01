// Reads a file in large blocks and hands out one whole line at a time.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform.h"

class LineReader {
 public:
  explicit LineReader(int fd, std::size_t block_size = platform::kIoBlockSize);

  // The next line with its line end ('\n'), if it has one; the view points into
  // the reader's buffer and is valid until the next call. Lines of any length
  // come whole; on Windows a CR LF arrives as a single '\n'. False at the end of
  // the input or after a read error.
  bool next(std::string_view& line);

  // errno of a failed read, 0 if every read succeeded.
  int error() const { return error_; }

 private:
  bool fill();

  int fd_;
  std::size_t block_size_;
  std::vector<char> buf_;
  std::size_t begin_ = 0;    // first byte not yet handed out
  std::size_t scanned_ = 0;  // bytes from begin_ known to hold no '\n'
  std::size_t end_ = 0;
  bool eof_ = false;
  int error_ = 0;
};
