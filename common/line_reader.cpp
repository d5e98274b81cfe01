#include "line_reader.h"

#include <cerrno>
#include <cstring>

#include "text_mode.h"

namespace {

// Room for a file of the hinted size and one byte more, so that the read that
// returns 0 needs no larger buffer.
std::size_t first_capacity(std::size_t block_size, std::size_t size_hint) {
  return size_hint == 0 || size_hint >= block_size ? block_size : size_hint + 1;
}

}  // namespace

LineReader::LineReader(int fd, std::size_t block_size, std::size_t size_hint, bool bytes_as_read)
    : fd_(fd),
      block_size_(block_size),
      capacity_(first_capacity(block_size, size_hint)),
      collapses_crlf_(platform::kCrlfLineEnds && !bytes_as_read),
      buf_(allocate_bytes(capacity_)) {
  if (!buf_) {
    capacity_ = 0;
    eof_ = true;
    error_ = ENOMEM;
  }
}

bool LineReader::next(std::string_view& line) {
  for (;;) {
    const std::size_t unscanned = end_ - begin_ - scanned_;
    const char* from = buf_.get() + begin_ + scanned_;
    const auto* nl =
        unscanned == 0 ? nullptr : static_cast<const char*>(std::memchr(from, '\n', unscanned));
    if (nl != nullptr) {
      const std::span<char> bytes = take(static_cast<std::size_t>(nl - buf_.get()) + 1);
      line = std::string_view(bytes.data(), bytes.size());
      return true;
    }
    scanned_ = end_ - begin_;
    if (eof_ || !fill()) {
      if (at_end()) return false;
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
    while (stop > floor && buf_.get()[stop - 1] != '\n') --stop;
    if (stop > floor) {
      lines = take(stop);
      return true;
    }
    scanned_ = end_ - begin_;
    if (eof_ || !fill()) {
      if (at_end()) return false;
      lines = take(end_);
      return true;
    }
  }
}

// Hands out the bytes up to stop.
std::span<char> LineReader::take(std::size_t stop) {
  std::size_t size = stop - begin_;
  if (collapses_crlf_) size = collapse_crlf(buf_.get() + begin_, size);
  const std::span<char> bytes(buf_.get() + begin_, size);
  begin_ = stop;
  scanned_ = 0;
  return bytes;
}

// Makes room after the unfinished line (moving it to the front, or growing the
// buffer) and reads one more block. False when nothing more arrives. A buffer
// sized by the hint grows once a read fills it (the file is larger than the
// hint said); a full-sized one when less than half a block is left.
bool LineReader::fill() {
  if (begin_ > 0) {
    std::memmove(buf_.get(), buf_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  const std::size_t room = capacity_ - end_;
  const bool short_of_room = capacity_ < block_size_ ? filled_ : room <= block_size_ / 2;
  if ((room == 0 || short_of_room) && !grow()) return false;
  const long long n = platform::read_some(fd_, buf_.get() + end_, capacity_ - end_);
  if (n <= 0) {
    eof_ = true;
    if (n < 0) error_ = errno;
    return false;
  }
  filled_ = static_cast<std::size_t>(n) == capacity_ - end_;
  end_ += static_cast<std::size_t>(n);
  return true;
}

// Doubles the buffer, or takes it to a whole block; a failed allocation is a
// failed read.
bool LineReader::grow() {
  const std::size_t capacity = capacity_ < block_size_ / 2 ? block_size_ : capacity_ * 2;
  auto* bigger =
      capacity > capacity_ ? static_cast<char*>(std::realloc(buf_.get(), capacity)) : nullptr;
  if (bigger == nullptr) {
    eof_ = true;
    error_ = ENOMEM;
    return false;
  }
  (void)buf_.release();
  buf_.reset(bigger);
  capacity_ = capacity;
  return true;
}
