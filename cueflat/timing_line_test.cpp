/*
 * Holds both forms of is_timing_line and the shortcut usual_timing_line_start to the answer of the
 * C runtime's sscanf. Every line, whether named, built from parts or random, goes through
 * agrees_with_sscanf, which asks the plain form first and then, if the line has a usable arrow,
 * the other two. The named cases also carry hand-written answers, so they do not rest on the
 * reference alone.
 */
#include "timing_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "plain_rules.h"

namespace {

// Both forms of the test agree with the C runtime's scan; the second is given
// the line's first arrow, as cueflat finds it. The shortcut for the usual
// shape, given the line after another in a buffer, finds a timing line only
// where the scan does, and its start.
testing::AssertionResult agrees_with_sscanf(const std::string& line) {
  const bool want = sscanf_reads_timing_line(line);
  if (is_timing_line(line) != want) return testing::AssertionFailure() << "[" << line << "]";
  const std::size_t arrow = line.find("-->");
  // The other two functions are made for an arrow within a single line. In "x\n0 --> 1" the scan
  // sees "x" and then "0", and says no, while the shortcut would rightly find a timing line after
  // the '\n'; comparing them there would report a false mismatch.
  if (arrow == std::string::npos || line.find('\n') < arrow) return testing::AssertionSuccess();
  if (is_timing_line(line, arrow) != want) {
    return testing::AssertionFailure() << "[" << line << "] given its arrow at " << arrow;
  }
  // The shortcut reads back in steps of eight bytes and gives up near the start of the buffer. A
  // word of up to 19 bytes takes at most three steps, 24 bytes, and the 29 bytes put in front
  // leave room for them.
  const std::string buffer = "the line before, long enough\n" + line;
  const char* const start = buffer.data() + buffer.size() - line.size();
  const char* usual =
      usual_timing_line_start(buffer.data(), start + arrow, buffer.data() + buffer.size());
  // Null passes whatever the scan says, since it only hands the line on to the full test.
  if (usual != nullptr && (!want || usual != start)) {
    return testing::AssertionFailure() << "[" << line << "] taken for a usual timing line";
  }
  return testing::AssertionSuccess();
}

TEST(IsTimingLine, NamedCases) {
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
  // The row's own answer is checked first, then the agreement of all three functions with the C
  // runtime.
  for (const auto& r : rows) {
    EXPECT_EQ(r.want, is_timing_line(r.line)) << "line: " << r.line;
    EXPECT_TRUE(agrees_with_sscanf(r.line));
  }
}

TEST(IsTimingLine, AgreesWithSscanfOnBuiltLines) {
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
    // The words ending in dashes let an arrow form across parts: "x--", no blank and ">" give
    // "x-->".
    for (const char* b1 : blanks) {
      for (const char* arrow : arrows) {
        for (const char* b2 : blanks) {
          for (const auto& second : words) {
            for (const char* tail : tails) {
              // b1 is used twice, before the first word and after the arrow. The usual shape, with
              // no blank in front and one after the arrow, therefore comes from an empty b1 and an
              // empty second word, when the tail supplies both: "1 --> X1:100 X2:200".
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

TEST(IsTimingLine, AgreesWithSscanfOnRandomLines) {
  // Repeated characters are drawn more often: 4 of the 17 are '-' and 2 are '>', so whole arrows
  // turn up by chance. The - 2 keeps the terminator out.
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
