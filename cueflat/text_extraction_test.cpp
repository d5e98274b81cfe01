#include "text_extraction.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "body_run.h"
#include "plain_rules.h"

namespace {

std::string flat(const std::string& srt) { return run_body(cueflat_body, srt); }

TEST(CueflatBody, KeepsTextAndTheEmptyLinesBetweenCues) {
  const std::string long_text(10000, 'x');
  const struct {
    const char* name;
    std::string in, want;
  } rows[] = {
      {"worked example",
       "1\n00:00:01,000 --> 00:00:02,000\n<i>Hello</i>\nWorld\n\n2\n00:00:03,000 --> "
       "00:00:04,000\nBye\n\n",
       "Hello\nWorld\n\nBye\n\n"},
      {"empty input", "", ""},
      {"plain text passes", "one <b>two</b>\nthree\n", "one two\nthree\n"},
      {"text directly before a timing line is dropped",
       "text\n00:00:01,000 --> 00:00:02,000\nafter\n", "after\n"},
      {"a final timing line is written", "a\nb\n1\n<i>00:00:01,000</i> --> 00:00:02,000\n",
       "a\nb\n00:00:01,000 --> 00:00:02,000\n"},
      {"last line without a line end", "a\nb", "a\nb"},
      {"one word before the arrow is text", "x\n00:00:01,000 -->\ny\n", "x\n00:00:01,000 -->\ny\n"},
      {"no blanks around the arrow is text", "x\n00:00:01,000-->00:00:02,000\n",
       "x\n00:00:01,000-->00:00:02,000\n"},
      {"a-->b is text", "a-->b\nc\n", "a-->b\nc\n"},
      {"a dash pair without '>' is text, and so is the line before it",
       "1\n00:00:01,000 --> 00:00:02,000\nSo\nWait -- what?\n", "So\nWait -- what?\n"},
      {"a dash pair before an arrow is text", "x\nA -- B --> C\ny\n", "x\nA -- B --> C\ny\n"},
      {"two words around an arrow count as timing", "1\nA --> B\nc\n", "c\n"},
      {"position data after the times", "1\n00:00:01,000 --> 00:00:02,000 X1:100 X2:200\nc\n",
       "c\n"},
      {"cr lf timing line", "1\r\n00:00:01,000 --> 00:00:02,000\r\nc\r\n", "c\r\n"},
      {"an unclosed < keeps its line", "1 < 2\nnext\n", "1 < 2\nnext\n"},
      {"nul is ordinary", std::string("a\0b\nc\n", 6), std::string("a\0b\nc\n", 6)},
      {"a long line is one line", long_text + "\n\n2\n00:00:03,000 --> 00:00:04,000\nz\n",
       long_text + "\n\nz\n"},
      {"a long line before a timing line goes whole", long_text + "\n0 --> 1\nz\n", "z\n"},
      {"markup far into a long line is one tag", long_text + "<font\n", long_text + "<font\n"},
      {"markup far into a long line", long_text + "<i>y</i>\n", long_text + "y\n"},
      {"timing lines in a row", "1\n0 --> 1\n0 --> 2\nc\nd\n", "c\nd\n"},
  };
  for (const auto& r : rows) EXPECT_EQ(on_disk(r.want), flat(r.in)) << r.name;
}

TEST(CueflatBody, FollowsTheLineRuleAcrossEveryBufferBoundary) {
  const std::string pool[] = {"1\n",
                              "00:00:01,000 --> 00:00:02,000\n",
                              "text <i>x</i>\n",
                              "\n",
                              "a < b\n",
                              "A --> B\n",
                              "x-->y\n",
                              "Wait -- what?\n",
                              "a -- b --> c\n",
                              "--> \n",
                              "<b>-->\n",
                              "-> >\n",
                              "  --> x\n",
                              "0 --> 1",
                              std::string(300, 'L') + "\n",
                              "z"};
  std::mt19937 gen(3);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1);
  std::uniform_int_distribution<int> count(0, 24);
  for (int round = 0; round < 400; ++round) {
    std::string in;
    for (int n = count(gen); n > 0; --n) in += pool[pick(gen)];
    const std::string want = on_disk(flatten_plainly(in));
    for (const std::size_t block :
         {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}}) {
      ASSERT_EQ(want, run_body(cueflat_body, in, block)) << "block " << block << ", input:\n" << in;
    }
  }
}

}  // namespace
