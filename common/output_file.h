// Buffered writer over a file descriptor that its caller opens and closes. The
// first failure is kept and every later write is dropped, so callers check
// once, at flush().
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "block_size.h"
#include "heap_bytes.h"
#include "platform.h"
#include "text_mode.h"

class OutputFile {
 public:
  // The buffer starts at the size of the input (size_hint; 0 when not known
  // gives a whole block) and grows up to block_size, so that the output of a
  // small file goes out in one write.
  explicit OutputFile(int fd, std::size_t block_size = kIoBlockSize, std::size_t size_hint = 0);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes bytes as they are; on Windows each '\n' reaches the file as CR LF.
  // Inline because the tools call it a few times for every line.
  void write(std::string_view bytes) {
    // An empty view may hold no pointer at all, which memcpy must never be given.
    if (bytes.empty()) return;
    if (platform::kCrlfLineEnds) {
      write_crlf(bytes);
    } else if (bytes.size() <= capacity_ - used_ && !goes_direct(bytes.size())) {
      std::memcpy(buf_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
    } else {
      append(bytes.data(), bytes.size());
    }
  }

  // Room for size bytes straight in the buffer, for output formatted in
  // place: on Windows twice that, for the CR LF translation. Null when that
  // would not fit a block or cannot be had; the caller then uses write().
  char* room(std::size_t size) {
    if (platform::kCrlfLineEnds) size *= 2;
    if (size > capacity_ - used_ && (size > block_size_ || !make_room(size))) return nullptr;
    return buf_.get() + used_;
  }

  // The bytes from the last room() up to end are output, each '\n' as write()
  // would put it.
  void commit(const char* end) {
    const auto size = static_cast<std::size_t>(end - (buf_.get() + used_));
    used_ += platform::kCrlfLineEnds ? expand_lf_in_place(buf_.get() + used_, size) : size;
  }

  // False once a write has failed.
  [[nodiscard]] bool ok() const { return error_ == 0; }

  // Writes out everything it holds; false with errno set when anything
  // written so far was lost.
  bool flush();

 private:
  // A block of a quarter of a full buffer or more goes to the file as it is,
  // after what is buffered: one more write call costs less than copying it.
  [[nodiscard]] bool goes_direct(std::size_t size) const { return size >= block_size_ / 4; }
  void write_crlf(std::string_view bytes);
  void append(const char* data, std::size_t size);
  bool make_room(std::size_t size);
  void write_buffer();

  int fd_;
  std::size_t block_size_;
  std::size_t capacity_;
  HeapBytes buf_;
  std::size_t used_ = 0;
  int error_ = 0;
};
