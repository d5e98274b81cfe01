// Buffered writer over a file descriptor. The first failure is kept and every
// later write is dropped, so callers check once, at close().
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform.h"

class OutputFile {
 public:
  explicit OutputFile(int fd, std::size_t block_size = platform::kIoBlockSize);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes bytes as they are; on Windows each '\n' reaches the file as CR LF.
  // Inline because the tools call it a few times for every line.
  void write(std::string_view bytes) {
    // An empty view may hold no pointer at all, which memcpy must never be given.
    if (bytes.empty()) return;
    if (platform::kCrlfLineEnds) {
      write_crlf(bytes);
    } else if (bytes.size() <= buf_.size() - used_ && bytes.size() < buf_.size() / 4) {
      std::memcpy(buf_.data() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
    } else {
      append(bytes.data(), bytes.size());
    }
  }

  // False once a write has failed.
  [[nodiscard]] bool ok() const { return error_ == 0; }

  // Flushes and closes; false with errno set when anything written was lost.
  bool close();

 private:
  void write_crlf(std::string_view bytes);
  void append(const char* data, std::size_t size);
  void flush();

  int fd_;
  std::vector<char> buf_;
  std::size_t used_ = 0;
  int error_ = 0;
};
