#include "output_file.h"

#include <cerrno>
#include <cstring>

OutputFile::OutputFile(int fd, std::size_t block_size) : fd_(fd), buf_(block_size) {}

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

// A block of a quarter of the buffer or more goes to the file as it is, after
// what is buffered: one more write call costs less than copying it.
void OutputFile::append(const char* data, std::size_t size) {
  if (size >= buf_.size() / 4) {
    flush();
    if (error_ == 0 && !platform::write_all(fd_, data, size)) error_ = errno;
    return;
  }
  if (size > buf_.size() - used_) flush();
  std::memcpy(buf_.data() + used_, data, size);
  used_ += size;
}

void OutputFile::flush() {
  if (error_ == 0 && used_ > 0 && !platform::write_all(fd_, buf_.data(), used_)) error_ = errno;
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
