#include "text_mode.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
