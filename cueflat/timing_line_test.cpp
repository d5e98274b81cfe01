#include "timing_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "plain_rules.h"

namespace {

// Each line of the text, judged at its first arrow as cueflat judges it, in a
// buffer of lines that starts with the text and in one that holds a line
// before it, for the looks back over the first word: a timing line exactly
// where the C runtime's scan reads one, found at the start of its line. A
// line without an arrow is never one.
testing::AssertionResult agrees_with_sscanf(const std::string& text) {
  for (const std::string& before : {std::string(), std::string("the line before, long enough\n")}) {
    const std::string buffer = before + text;
    for (std::size_t start = before.size(); start < buffer.size();) {
      const std::size_t nl = buffer.find('\n', start);
      const std::size_t stop = nl == std::string::npos ? buffer.size() : nl + 1;
      const std::string line = buffer.substr(start, stop - start);
      const bool want = sscanf_reads_timing_line(line);
      const std::size_t arrow = line.find("-->");
      const char* const at = buffer.data() + start;
      const char* got = arrow == std::string::npos
                            ? nullptr
                            : timing_line_start(buffer.data(), at + arrow, buffer.data() + stop);
      if (got != (want ? at : nullptr)) {
        return testing::AssertionFailure() << "[" << line << "] after [" << before << "]";
      }
      start = stop;
    }
  }
  return testing::AssertionSuccess();
}

TEST(TimingLineStart, NamedCases) {
  const struct {
    const char* line;
    bool want;
  } rows[] = {
      {"00:00:01,000 --> 00:00:02,000\n", true},
      {"00:00:01,000 --> 00:00:02,000 X1:100 X2:200 Y1:10 Y2:20\r\n", true},
      {"00:00:01,000 -->\n", false},
      {"a-->b\n", false},
      {"00:00:01,000-->00:00:02,000\n", false},
      {"A --> B\n", true},
      {"  \t x\t-->\ty", true},
      {"", false},
      {" \n", false},
      {"aaaaaaaaaaaaaaaaaaa-->b", true},      // 19 bytes, then the arrow
      {"aaaaaaaaaaaaaaaaaaaa --> b", false},  // 20 bytes: the scan goes on inside the word
      {"aaaaaaaaaaaaaaaaaaaa--> b", false},
      {"aaaaaaaaaaaaaaaaaaa --> bbbbbbbbbbbbbbbbbbbbbbbbbbbbb", true},
      {"1 --->2", false},
      {"1 -- > 2", false},
      {"a-->b --> c", true},  // the first arrow is inside the first word
      {" --> --> x", true},   // the first word is an arrow
      {"x y --> z", false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(r.want, sscanf_reads_timing_line(r.line)) << "line: " << r.line;
    EXPECT_TRUE(agrees_with_sscanf(r.line));
  }
}

TEST(TimingLineStart, AgreesWithSscanfOnBuiltLines) {
  const std::string words[] = {"",
                               "1",
                               "00:00:01,000",
                               std::string(18, 'w'),
                               std::string(19, 'w'),
                               std::string(20, 'w'),
                               std::string(21, 'w'),
                               std::string(22, 'w'),
                               std::string(30, 'w'),
                               "x-",
                               "x--"};
  const char* blanks[] = {"", " ", "\t", " \t ", "\r", "\v\f"};
  const char* arrows[] = {"-->", "->", "--", "--->", "- ->", ">", ""};
  const char* tails[] = {"", "\n", "\r\n", " X1:100 X2:200\n", " \n"};
  for (const auto& first : words) {
    for (const char* b1 : blanks) {
      for (const char* arrow : arrows) {
        for (const char* b2 : blanks) {
          for (const auto& second : words) {
            for (const char* tail : tails) {
              const std::string line = std::string(b1)
                                           .append(first)
                                           .append(b2)
                                           .append(arrow)
                                           .append(b1)
                                           .append(second)
                                           .append(tail);
              ASSERT_TRUE(agrees_with_sscanf(line));
            }
          }
        }
      }
    }
  }
}

TEST(TimingLineStart, AgreesWithSscanfOnRandomLines) {
  const char alphabet[] = "0a:,->  \t\r\n\v\f-->-";
  std::mt19937 gen(20261220);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
  std::uniform_int_distribution<int> length(0, 48);
  for (int i = 0; i < 200000; ++i) {
    std::string line(static_cast<std::size_t>(length(gen)), ' ');
    std::generate(line.begin(), line.end(), [&] { return alphabet[pick(gen)]; });
    ASSERT_TRUE(agrees_with_sscanf(line));
  }
}

}  // namespace
