#include "output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "text_mode.h"

// A buffer that cannot be had is a failure like a failed write: nothing is
// written, and flush() says ENOMEM. From malloc: libstdc++'s nothrow new still
// throws inside, and ends the process where even the exception finds no memory.
OutputFile::OutputFile(int fd, std::size_t block_size, std::size_t size_hint)
    : fd_(fd),
      block_size_(block_size),
      capacity_(size_hint == 0 ? block_size : std::min(size_hint, block_size)),
      buf_(allocate_bytes(capacity_)) {
  if (!buf_) {
    capacity_ = 0;
    error_ = ENOMEM;
  }
}

void OutputFile::write_crlf(std::string_view bytes) {
  expand_lf(bytes, [this](std::string_view piece) { append(piece.data(), piece.size()); });
}

void OutputFile::append(const char* data, std::size_t size) {
  if (error_ != 0) return;
  if (goes_direct(size) || !make_room(size)) {
    write_buffer();
    if (error_ == 0 && !platform::write_all(fd_, data, size)) error_ = errno;
    return;
  }
  std::memcpy(buf_.get() + used_, data, size);
  used_ += size;
}

// Room for size more bytes: the buffer grows toward a whole block while the
// output fits in one, and past that is emptied. False when the memory to grow
// it cannot be had.
bool OutputFile::make_room(std::size_t size) {
  if (size <= capacity_ - used_) return true;
  if (used_ + size > block_size_) write_buffer();
  if (used_ + size <= capacity_) return true;
  const std::size_t capacity = std::min(block_size_, std::max(capacity_ * 2, used_ + size));
  HeapBytes bigger = allocate_bytes(capacity);
  if (!bigger) return false;
  std::memcpy(bigger.get(), buf_.get(), used_);
  buf_ = std::move(bigger);
  capacity_ = capacity;
  return true;
}

void OutputFile::write_buffer() {
  if (error_ == 0 && used_ > 0 && !platform::write_all(fd_, buf_.get(), used_)) error_ = errno;
  used_ = 0;
}

bool OutputFile::flush() {
  write_buffer();
  errno = error_;
  return error_ == 0;
}
