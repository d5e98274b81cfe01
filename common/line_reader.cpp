#include "line_reader.h"

#include <cerrno>
#include <cstring>

#include "text_mode.h"

LineReader::LineReader(int fd, std::size_t block_size)
    : fd_(fd), block_size_(block_size), buf_(block_size) {}

bool LineReader::next(std::string_view& line) {
  for (;;) {
    const char* from = buf_.data() + begin_ + scanned_;
    const auto* nl = static_cast<const char*>(std::memchr(from, '\n', end_ - begin_ - scanned_));
    if (nl != nullptr) {
      const std::span<char> bytes = take(static_cast<std::size_t>(nl - buf_.data()) + 1);
      line = std::string_view(bytes.data(), bytes.size());
      return true;
    }
    scanned_ = end_ - begin_;
    if (eof_ || !fill()) {
      if (begin_ == end_) return false;
      const std::span<char> bytes = take(end_);
      line = std::string_view(bytes.data(), bytes.size());
      return true;
    }
  }
}

bool LineReader::next_lines(std::span<char>& lines) {
  for (;;) {
    const std::size_t floor = begin_ + scanned_;
    std::size_t stop = end_;
    while (stop > floor && buf_[stop - 1] != '\n') --stop;
    if (stop > floor) {
      lines = take(stop);
      return true;
    }
    scanned_ = end_ - begin_;
    if (eof_ || !fill()) {
      if (begin_ == end_) return false;
      lines = take(end_);
      return true;
    }
  }
}

// Hands out the bytes up to stop.
std::span<char> LineReader::take(std::size_t stop) {
  std::size_t size = stop - begin_;
  if (platform::kCrlfLineEnds) size = collapse_crlf(buf_.data() + begin_, size);
  const std::span<char> bytes(buf_.data() + begin_, size);
  begin_ = stop;
  scanned_ = 0;
  return bytes;
}

// Makes room after the unfinished line (moving it to the front, or growing the
// buffer when the line fills it) and reads one more block. False when nothing
// more arrives.
bool LineReader::fill() {
  if (begin_ > 0) {
    std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (buf_.size() - end_ <= block_size_ / 2) buf_.resize(buf_.size() * 2);
  const long long n = platform::read_some(fd_, buf_.data() + end_, buf_.size() - end_);
  if (n <= 0) {
    eof_ = true;
    if (n < 0) error_ = errno;
    return false;
  }
  end_ += static_cast<std::size_t>(n);
  return true;
}
