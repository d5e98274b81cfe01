#include "tag_remover.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "plain_rules.h"

namespace {

std::string strip(const std::string& in) {
  std::vector<char> out(in.size() + 1);
  const std::size_t n = remove_tags(in, out.data());
  return {out.data(), n};
}

std::string strip_in_place(std::string text) {
  text.resize(remove_tags(text, text.data()));
  return text;
}

std::string strip_plainly(const std::string& in) {
  std::string out;
  for (const std::string& line : split_lines(in)) out += strip_tags_plainly(line);
  return out;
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
      // Shorter than a word, and a '<' or a tag at the input's last bytes.
      {"a<b>", "a"},
      {"abcdef<", "abcdef<"},
      {"abcdefghij<", "abcdefghij<"},
      {"abcdefghijklmn<>", "abcdefghijklmn"},
      {"abcdefgh<i\n", "abcdefgh<i\n"},
      {"<", "<"},
      {">", ">"},
      // Tags across word boundaries, and tags that end a word or begin the next.
      {"abcdef<i>ghijklmnop\n", "abcdefghijklmnop\n"},
      {"abcdefg<i>hijklmnop\n", "abcdefghijklmnop\n"},
      {"abcdefgh<i>ijklmnop\n", "abcdefghijklmnop\n"},
      {"abcdefghijklmno<" + far + ">pqrstuvwxyz\n", "abcdefghijklmnopqrstuvwxyz\n"},
      {"<i><b><u></u></b></i>abcdefghijkl<>\n", "abcdefghijkl\n"},
      {"abcdefg<i\nabcdefg<i>x\n", "abcdefg<i\nabcdefgx\n"},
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

// Copied a block at a time, the text before a '<' must land whole wherever
// the '<' sits in its block, and in place must not overwrite the bytes after
// it while the output lags the input by less than a block.
TEST(RemoveTags, KeepsTheTextBeforeEveryPlaceOfATagInItsBlock) {
  const std::string text = "0123456789abcdefghijklmnopqrstuvwxyzABCDEF";
  for (std::size_t lag = 0; lag <= 18; ++lag) {
    // A tag of lag bytes first (from two on) makes the output lag that much.
    std::string lead(lag, 't');
    if (lag >= 2) {
      lead.front() = '<';
      lead.back() = '>';
    }
    for (std::size_t at = 0; at <= 34; ++at) {
      for (const std::string& rest :
           {std::string("<i>xyz0123456789\n"), std::string("<font color=#80c0ff>z\n"),
            std::string("< unclosed\n"), std::string("<"), std::string("<b>")}) {
        std::string in = lead;
        in.append(text, 0, at).append(rest);
        const std::string want = strip_plainly(in);
        EXPECT_EQ(want, strip(in)) << "input: " << in;
        EXPECT_EQ(want, strip_in_place(in)) << "in place, input: " << in;
      }
    }
  }
}

// Dense markup, line ends and dashes in inputs of every small length: copied
// to a buffer of its own and in place, the result is the plain rule's.
TEST(RemoveTags, FollowsThePlainRuleOnDenseMarkup) {
  static const char kDense[] = "<>\n-ab";
  std::mt19937 gen(8);
  std::uniform_int_distribution<std::size_t> length(0, 80);
  std::uniform_int_distribution<std::size_t> dense(0, sizeof kDense - 2);
  for (int round = 0; round < 20000; ++round) {
    std::string in;
    for (std::size_t n = length(gen); n > 0; --n) in += kDense[dense(gen)];
    const std::string want = strip_plainly(in);
    ASSERT_EQ(want, strip(in)) << "input: " << in;
    ASSERT_EQ(want, strip_in_place(in)) << "in place, input: " << in;
  }
}

}  // namespace
