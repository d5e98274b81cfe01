/*
 * Checks cueflat_body against a table of small inputs with hand-written results, random runs of
 * typical lines and random hostile bytes. The table states the rule case by case, while both
 * random tests take their expected output from flatten_plainly, the plain reference. Each random
 * input has one expected result but is run with several block sizes, so a line treated differently
 * because it meets a buffer boundary shows as a mismatch.
 */
#include "text_extraction.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "body_run.h"
#include "plain_rules.h"
#include "platform.h"

namespace {

// Names no block size; the random tests call run_body themselves with one, to move the buffer
// boundaries.
std::string flat(const std::string& srt) { return run_body(cueflat_body, srt); }

TEST(CueflatBody, KeepsTextAndTheEmptyLinesBetweenCues) {
  const std::string long_text(10000, 'x');
  // Dropping goes by position, not content: whatever stands just before a timing line is lost,
  // number or text. The last line is the exception: in the row with a final timing line, "1" goes
  // but the timing line is written without its tags. Its first word, tags included, is 3 + 12 + 4
  // = 19 bytes, the longest that still counts; one byte more would make the line text and keep the
  // "1".
  const struct {
    const char* name;
    // Strings, not char pointers, so that the row with a NUL keeps all its 6 bytes.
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
      {"the line ends after the arrow", "some text\n00:00:01,000 -->\ny\n",
       "some text\n00:00:01,000 -->\ny\n"},
      {"the line ends after the arrow and a blank", "some text\n00:00:01,000 --> \ny\n",
       "some text\n00:00:01,000 --> \ny\n"},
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
      {"markup across the block edges of the gathered text",
       "1\n0 --> 1\n0123456789abcd<i>e</i>f<b\n<u>0123456789abcdefghij</u>\n",
       "0123456789abcdef<b\n0123456789abcdefghij\n"},
  };
  for (const auto& r : rows) EXPECT_EQ(on_disk(r.want), flat(r.in)) << r.name;
}

TEST(CueflatBody, FollowsTheLineRuleAcrossEveryBufferBoundary) {
  // "0 --> 1" and "z" have no line end, so the next piece runs on: "0 --> 1" and then "1\n" make
  // the timing line "0 --> 11". Drawn last, they leave the input without a final line end.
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
    // The pool holds no CR, so on_disk over the plain result is enough here; hostile input brings
    // its own CRs and needs flattened_on_disk.
    const std::string want = on_disk(flatten_plainly(in));
    // The 301-byte line fits in none of these blocks, and at sizes 1 and 2 not even an arrow does.
    for (const std::size_t block :
         {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}}) {
      ASSERT_EQ(want, run_body(cueflat_body, in, block)) << "block " << block << ", input:\n" << in;
    }
  }
}

// Hostile bytes: dense markup, dashes, arrows and line ends, NUL bytes, timing
// lines whose first word has every length around the usual ones, lines longer
// than the blocks, and no final line end, in blocks of every small size.
std::string hostile_input(std::mt19937& gen) {
  // The NUL in the middle is meant to be drawn, so the size comes from sizeof, not from a search
  // for the terminator. With 18 characters and the terminator, sizeof is 19 and the last index
  // drawn is 17.
  static const char kDense[] = "<>-\r\n\0 \t:,0-->1<i>";
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<std::size_t> dense(0, sizeof kDense - 2);
  std::uniform_int_distribution<int> length(0, 40);
  // Runs past the 19 bytes that the scan takes of a first word: 19 digits right before the arrow
  // can still make a timing line, 20 cannot. 0 leaves the word out.
  std::uniform_int_distribution<int> word(0, 22);
  // The entries with a line end split the piece, leaving the arrow on a line without its first or
  // its second word.
  const char* const blanks[] = {" ", "", "\t", "  ", "\n", " \n", "\r\n"};
  std::uniform_int_distribution<std::size_t> blank(0, std::size(blanks) - 1);
  std::string in;
  for (int piece = length(gen); piece > 0; --piece) {
    switch (kind(gen)) {
      case 0:
      case 1:
      case 2:
        for (int n = length(gen); n > 0; --n) in += kDense[dense(gen)];
        break;
      case 3:
      case 4:
        in += std::to_string(piece) + "\n";
        // The number needs an arrow line after it to be tested as a cue number: it must go if that
        // line is a timing line and stay if it is not.
        [[fallthrough]];
      case 5:
        in += std::string(static_cast<std::size_t>(word(gen)), '0') + blanks[blank(gen)] + "-->" +
              blanks[blank(gen)] + std::string(static_cast<std::size_t>(word(gen)), '1') +
              (piece % 3 == 0 ? "\r\n" : "\n");
        break;
      case 6:
        in += "<i>text</i> - line\n\n";
        break;
      case 7:
        in += std::string(static_cast<std::size_t>(length(gen)) * 50, 'L') + "\n";
        break;
      default:
        in += "00:00:01,000 --> 00:00:02,000\n";
        break;
    }
  }
  return in;
}

// The file that the plain rule makes of the bytes. On Windows the reader turns
// each CR LF into LF first and the writer each LF into CR LF, so a lone CR that
// a tag kept from its line end gains a CR LF after it.
std::string flattened_on_disk(const std::string& in) {
  if (!platform::kCrlfLineEnds) return flatten_plainly(in);
  std::string read;
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Only a CR directly before an LF goes; one at the very end of the input stays. This has to
    // happen before the tags are removed: in "a\r<b>\n" the CR is not next to the LF yet, so it
    // stays, and the writer's step below then makes "a\r\r\n" of the line.
    if (in[i] != '\r' || i + 1 == in.size() || in[i + 1] != '\n') read += in[i];
  }
  std::string out;
  for (const char c : flatten_plainly(read)) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(CueflatBody, FollowsTheLineRuleOnHostileBytesInBlocksOfAnySize) {
  std::mt19937 gen(24);
  std::uniform_int_distribution<std::size_t> block(1, 300);
  for (int round = 0; round < 300; ++round) {
    const std::string in = hostile_input(gen);
    const std::string want = flattened_on_disk(in);
    for (const std::size_t size : {block(gen), block(gen), kIoBlockSize}) {
      // The seed is fixed, so the round number is enough to produce the failing input again.
      ASSERT_EQ(want, run_body(cueflat_body, in, size)) << "block " << size << ", round " << round;
    }
  }
}

}  // namespace
