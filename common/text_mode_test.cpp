#include "text_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

std::string collapsed(std::string s) {
  s.resize(collapse_crlf(s.data(), s.size()));
  return s;
}

TEST(CollapseCrlf, TurnsEachCrLfIntoLf) {
  const struct {
    std::string in, want;
  } rows[] = {
      {"", ""},
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\rb\n", "a\rb\n"},
      {"\r\r\n", "\r\n"},
      {"a\r", "a\r"},
      {"\r\n\r\n\r\n", "\n\n\n"},
      {"\n\r", "\n\r"},
      {std::string("\x1a\r\n\0", 4), std::string("\x1a\n\0", 3)},
  };
  for (const auto& r : rows) EXPECT_EQ(r.want, collapsed(r.in)) << "input: " << r.in;
}

// The range ends where size says: a CR at its end stays, whatever byte comes
// next in memory, and nothing beyond the range is read or changed. Not a
// std::string's own end, whose NUL would hide a read past it.
TEST(CollapseCrlf, ACrEndingTheRangeStaysACr) {
  const struct {
    std::string_view buffer;
    std::size_t size;
    std::string_view want;
  } rows[] = {
      {"a\r\n", 2, "a\r"},
      {"\r\n", 1, "\r"},
      {"a\r\nb\r\n", 5, "a\nb\r"},
      {"\r\r\n", 2, "\r\r"},
  };
  for (const auto& r : rows) {
    std::string buf(r.buffer);
    const std::size_t n = collapse_crlf(buf.data(), r.size);
    EXPECT_EQ(r.want, buf.substr(0, n)) << "input: " << r.buffer << ", size " << r.size;
    EXPECT_EQ(r.buffer.substr(r.size), buf.substr(r.size)) << "input: " << r.buffer;
  }
}

}  // namespace
