// Reads a file in large blocks and hands out one whole line at a time.
#pragma once

#include <cstddef>
#include <span>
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

  // Every whole line now in the buffer at once, at the least one line; the
  // same bytes as calling next() line by line, for bodies that need not stop
  // at each line. The bytes are the caller's to change in place until the
  // next call.
  bool next_lines(std::span<char>& lines);

  // errno of a failed read, 0 if every read succeeded.
  [[nodiscard]] int error() const { return error_; }

 private:
  bool fill();
  std::span<char> take(std::size_t stop);

  int fd_;
  std::size_t block_size_;
  std::vector<char> buf_;
  std::size_t begin_ = 0;    // first byte not yet handed out
  std::size_t scanned_ = 0;  // bytes from begin_ known to hold no '\n'
  std::size_t end_ = 0;
  bool eof_ = false;
  int error_ = 0;
};
