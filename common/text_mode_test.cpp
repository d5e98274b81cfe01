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

std::string expanded(std::string_view s) {
  std::string out;
  expand_lf(s, [&](std::string_view piece) { out += piece; });
  return out;
}

// In place, with the room beyond the bytes filled, so that a write past the
// result shows as a changed '#'.
std::string expanded_in_place(std::string_view s) {
  std::string buf(s);
  buf.append(s.size() + 1, '#');
  const std::size_t n = expand_lf_in_place(buf.data(), s.size());
  return buf.substr(0, n) +
         (buf.find_first_not_of('#', n) == std::string::npos ? "" : " [overrun]");
}

TEST(ExpandLf, WritesEachLfAsCrLf) {
  const struct {
    std::string in, want;
  } rows[] = {
      {"", ""},
      {"a\nb\n", "a\r\nb\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"no end", "no end"},
      // A CR LF already in the bytes gets another CR, as text mode writes it.
      {"a\r\n", "a\r\r\n"},
      {std::string("\x1a\n\0", 3), std::string("\x1a\r\n\0", 4)},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(r.want, expanded(r.in)) << "input: " << r.in;
    EXPECT_EQ(r.want, expanded_in_place(r.in)) << "in place, input: " << r.in;
  }
}

// What the writer translates, the reader takes back.
TEST(ExpandLf, CollapseCrlfUndoesIt) {
  for (const std::string s : {"a\nb", "\n\r\n\r", "x\n\n\ny"}) {
    EXPECT_EQ(s, collapsed(expanded(s))) << s;
  }
}

}  // namespace
