/*
 * Checks that cuenodeco_body removes markup and leaves every other byte as it was, first on a
 * table of small files and then on a large random one without any markup.
 */
#include "tag_stripped_copy.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "body_run.h"

namespace {

std::string nodeco(const std::string& srt) { return run_body(cuenodeco_body, srt); }

TEST(CuenodecoBody, RemovesMarkupAndNothingElse) {
  const std::string long_text(5000, 'x');
  const struct {
    const char* name;
    // The tag in the row about byte 4095 covers bytes 4090 to 4105, so it lies on both sides of
    // that mark.
    std::string in, want;
  } rows[] = {
      {"empty input", "", ""},
      {"cue kept, tags gone", "1\n00:00:01,000 --> 00:00:02,000\n<i>Hi</i> <b>there</b>\n\n",
       "1\n00:00:01,000 --> 00:00:02,000\nHi there\n\n"},
      {"tag in a timing line", "00:00:01,000 --> <b>00:00:02,000</b>\n",
       "00:00:01,000 --> 00:00:02,000\n"},
      {"unclosed < keeps the line and its end", "a < b\nc\n", "a < b\nc\n"},
      {"a tag does not span lines", "a <i\n>b\n", "a <i\n>b\n"},
      {"markup straddling byte 4095 is one tag",
       std::string(4090, 'y') + "<font color=red>z</font>\n", std::string(4090, 'y') + "z\n"},
      {"long line kept whole", long_text + "\n", long_text + "\n"},
      {"no final line end", "<i>a</i>", "a"},
  };
  for (const auto& r : rows) EXPECT_EQ(on_disk(r.want), nodeco(r.in)) << r.name;
}

TEST(CuenodecoBody, CopiesAFileWithoutMarkupByteForByte) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string in;
  while (in.size() < 300000) {
    // Without '<' nothing can be a tag, so the input is its own expected output. Where line ends
    // are converted, CR and LF are left out too, and the 300000 bytes form a single line.
    const char c = static_cast<char>(byte(gen));
    // cppcheck-suppress knownConditionTrueFalse  ; the platform's constant, true on Windows
    if (c != '<' && !(platform::kCrlfLineEnds && (c == '\n' || c == '\r'))) in += c;
  }
  EXPECT_EQ(in, nodeco(in));
}

}  // namespace
