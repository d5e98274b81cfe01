// Reads a file in large blocks and hands out one whole line at a time.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "block_size.h"
#include "heap_bytes.h"
#include "platform.h"

class LineReader {
 public:
  // size_hint is the size the file is expected to have, 0 when not known (a
  // pipe, a /proc file): a small file is read into a buffer of its own size, a
  // larger one in blocks of block_size. Any hint reads the whole file. With
  // bytes_as_read, a CR LF stays two bytes on Windows too.
  explicit LineReader(int fd, std::size_t block_size = kIoBlockSize, std::size_t size_hint = 0,
                      bool bytes_as_read = false);

  // The next line with its line end ('\n'), if it has one; the view points into
  // the reader's buffer and is valid until the next call. Lines of any length
  // come whole; on Windows a CR LF arrives as a single '\n' unless bytes_as_read.
  // False at the end of the input, and after a failed read with nothing more.
  bool next(std::string_view& line);

  // Every whole line now in the buffer at once, at the least one line; the
  // same bytes as calling next() line by line, for bodies that need not stop
  // at each line. The bytes are the caller's to change in place until the
  // next call.
  bool next_lines(std::span<char>& lines);

  // errno of a failed read (ENOMEM when a line outgrew the memory), 0 if every
  // read succeeded.
  [[nodiscard]] int error() const { return error_; }

 private:
  bool fill();
  bool grow();
  [[nodiscard]] bool at_end() const { return error_ != 0 || begin_ == end_; }
  std::span<char> take(std::size_t stop);

  int fd_;
  std::size_t block_size_;
  std::size_t capacity_;
  bool collapses_crlf_;
  // From malloc, so that a long line grows with realloc, which moves a large
  // block without copying it (mremap on Linux): the line then needs about
  // twice its size at the most, not the old and the new buffer at once.
  HeapBytes buf_;
  std::size_t begin_ = 0;    // first byte not yet handed out
  std::size_t scanned_ = 0;  // bytes from begin_ known to hold no '\n'
  std::size_t end_ = 0;
  bool filled_ = false;  // the last read took all the room it was given
  bool eof_ = false;
  int error_ = 0;
};
