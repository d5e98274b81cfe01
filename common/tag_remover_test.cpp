#include "tag_remover.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string strip(const std::string& in) {
  std::vector<char> out(in.size() + 1);
  const std::size_t n = remove_tags(in, out.data());
  return {out.data(), n};
}

TEST(RemoveTags, DropsEveryClosedTag) {
  const std::string far(5000, 'x');
  const struct {
    std::string in, want;
  } rows[] = {
      {"<i>Hello</i>\n", "Hello\n"},
      {"<font color=#ffff00>Yes</font> and no\n", "Yes and no\n"},
      {"00:00:01,000 --> 00:00:02,000\n", "00:00:01,000 --> 00:00:02,000\n"},
      {"1 > 0\n", "1 > 0\n"},
      {"<<b>>x", ">x"},
      {"", ""},
      {"no brackets at all\n", "no brackets at all\n"},
      {"a < b\n", "a < b\n"},  // never closed: text, line end kept
      {"1 < 2 and 3 < 4\n", "1 < 2 and 3 < 4\n"},
      {"a < b <i>c</i>\n", "a c\n"},  // the first '<' is closed by the '>' of <i>
      {"<i>x</i> < y\n", "x < y\n"},
      {"<>\n", "\n"},
      {"a <i\n>b <u>c</u>\n", "a <i\n>b c\n"},  // several lines: a tag never spans a line end
      {"x < y\n<i>z</i>\n", "x < y\nz\n"},
      {"<i>one</i>\n<i>two</i>\n", "one\ntwo\n"},
      {"<b>\n", "\n"},
      {"text <\n", "text <\n"},
      {std::string("a\0<b>c\0", 7), std::string("a\0c\0", 4)},
      {"\xE3\x81\x82<i>\xE3\x81\x84</i>\n", "\xE3\x81\x82\xE3\x81\x84\n"},
      {far + "<i>" + far + "</i>\n", far + far + "\n"},
      {"<" + far + ">end\n", "end\n"},
  };
  for (const auto& r : rows) EXPECT_EQ(r.want, strip(r.in)) << "input: " << r.in.substr(0, 60);
}

// A view of nothing may have a null pointer; the sanitizers see it reach memchr.
TEST(RemoveTags, TakesAnEmptyViewWithoutAPointer) {
  char out[1] = {'x'};
  EXPECT_EQ(0U, remove_tags(std::string_view(), out));
  EXPECT_EQ('x', out[0]);
}

TEST(RemoveTags, WorksInPlace) {
  std::string line = "<i>a</i>b<u>c\n";
  line.resize(remove_tags(line, line.data()));
  EXPECT_EQ("abc\n", line);
}

}  // namespace
