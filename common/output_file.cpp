#include "output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

OutputFile::OutputFile(int fd, std::size_t block_size, std::size_t size_hint)
    : fd_(fd),
      block_size_(block_size),
      capacity_(size_hint == 0 ? block_size : std::min(size_hint, block_size)),
      buf_(std::make_unique_for_overwrite<char[]>(capacity_)) {}

OutputFile::~OutputFile() {
  if (fd_ >= 0) platform::close_file(fd_);
}

void OutputFile::write_crlf(std::string_view bytes) {
  for (;;) {
    const auto* nl = static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()));
    if (nl == nullptr) break;
    append(bytes.data(), static_cast<std::size_t>(nl - bytes.data()));
    append("\r\n", 2);
    bytes.remove_prefix(static_cast<std::size_t>(nl - bytes.data()) + 1);
  }
  append(bytes.data(), bytes.size());
}

// A block of a quarter of a full buffer or more goes to the file as it is,
// after what is buffered: one more write call costs less than copying it.
void OutputFile::append(const char* data, std::size_t size) {
  if (size >= block_size_ / 4) {
    flush();
    if (error_ == 0 && !platform::write_all(fd_, data, size)) error_ = errno;
    return;
  }
  if (size > capacity_ - used_) make_room(size);
  std::memcpy(buf_.get() + used_, data, size);
  used_ += size;
}

// Grows the buffer toward a whole block while the output fits in one; past
// that, empties it.
void OutputFile::make_room(std::size_t size) {
  if (used_ + size > block_size_) flush();
  if (used_ + size <= capacity_) return;
  const std::size_t capacity = std::min(block_size_, std::max(capacity_ * 2, used_ + size));
  auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
  std::memcpy(bigger.get(), buf_.get(), used_);
  buf_ = std::move(bigger);
  capacity_ = capacity;
}

void OutputFile::flush() {
  if (error_ == 0 && used_ > 0 && !platform::write_all(fd_, buf_.get(), used_)) error_ = errno;
  used_ = 0;
}

bool OutputFile::close() {
  flush();
  const bool closed = platform::close_file(fd_);
  if (error_ == 0 && !closed) error_ = errno;
  fd_ = -1;
  errno = error_;
  return error_ == 0;
}
