#include "cue_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <ios>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "block_size.h"
#include "line_ends.h"
#include "plain_rules.h"
#include "platform.h"
#include "printf_timing_line.h"
#include "temp_file.h"
#include "time_fields.h"

namespace {

struct Fields {
  long long h, m, s, ms;
  bool operator==(const Fields& o) const { return h == o.h && m == o.m && s == o.s && ms == o.ms; }
};

std::ostream& operator<<(std::ostream& os, const Fields& f) {
  return os << f.h << ":" << f.m << ":" << f.s << "," << f.ms;
}

Fields split(double t) {
  Fields f{};
  convet_time_to_srt(t, f.h, f.m, f.s, f.ms);
  return f;
}

TEST(ConvetTimeToSrt, SplitsIntoTruncatedFields) {
  const struct {
    double t;
    Fields want;
  } rows[] = {
      {0.0, {0, 0, 0, 0}},
      {2.33, {0, 0, 2, 330}},
      {5.21, {0, 0, 5, 210}},  // 0.20999999999999996 lifted by 1e-15
      {16.73, {0, 0, 16, 730}},
      {46.08, {0, 0, 46, 79}},  // the nearest double lies below 46.08
      {48.41, {0, 0, 48, 409}},
      {3599.999,
       {0, 59, 59, 998}},  // from 16 s on, the nearest double can lie below by more than 1e-15
      {3600.0, {1, 0, 0, 0}},
      {100 * 3600.0 + 59 * 60 + 59.5, {100, 59, 59, 500}},
      {-2.33, {0, 0, -2, -329}},
      {-3725.5, {-1, -2, -5, -499}},      // the lift goes toward zero for negative times
      {2147486400.0, {596524, 0, 0, 0}},  // past the range of 32-bit fields
      {1e16, {2777777777777, 46, 40, 0}},
      // Within 1e-15 under a whole second the lift reaches it: ten sums of 0.1.
      {0.9999999999999999, {0, 0, 1, 0}},
      {7.999999999999999, {0, 0, 8, 0}},
      {8.999999999999998, {0, 0, 8, 999}},  // more than 1e-15 under
      // Huge times, split exactly up to the bound.
      {0x1p53 - 1, {2501999792983, 36, 31, 0}},
      {0x1p53, {2501999792983, 36, 32, 0}},
      {0x1p53 + 2, {2501999792983, 36, 34, 0}},
      {9007199254742398.0, {2501999792983, 59, 58, 0}},  // 2 s under a whole hour
      {1e17, {27777777777777, 46, 40, 0}},
      {144115188075853184.0, {40031996687736, 59, 44, 0}},  // 16 s under the last whole hour
      {0x1p57 - 16, {40031996687737, 44, 16, 0}},
      {0x1p57, {40031996687737, 44, 32, 0}},
  };
  for (const auto& r : rows)
    EXPECT_EQ(r.want, split(r.t)) << std::setprecision(17) << "t = " << r.t;
}

// Fields in range whose whole seconds are the time's own (or the next second,
// with no milliseconds, when the lift carried), for the times just under every
// whole hour, minute and second at each power of two up to the bound.
TEST(ConvetTimeToSrt, FieldsInRangeAndExactUpToTheBound) {
  for (int e = -1; e <= 57; ++e) {
    for (const double unit : {3600.0, 60.0, 1.0}) {
      double t = std::min(std::ceil(std::ldexp(1.0, e) / unit) * unit, 0x1p57);
      for (int step = 0; step < 4; ++step) {
        EXPECT_EQ("", time_fields_fault(t));
        t = std::nextafter(t, 0.0);
      }
    }
  }
}

// The split as its steps are written: truncated quotients, the products of
// whole hours and minutes rounded to doubles, then rounded double subtractions
// from left to right; a lift that reaches 1000 ms makes the next second.
Fields split_step_by_step(double t) {
  Fields f{};
  f.h = static_cast<long long>(t / 3600.0);
  const double hour_part = static_cast<double>(f.h) * 3600.0;
  f.m = static_cast<long long>((t - hour_part) / 60.0);
  const double minute_part = static_cast<double>(f.m) * 60.0;
  f.s = static_cast<long long>(t - hour_part - minute_part);
  const double sec2 = t - hour_part - minute_part - static_cast<double>(f.s);
  f.ms = static_cast<long long>((sec2 + 1e-15) * 1000.0);
  if (f.ms == 1000) {
    f.ms = 0;
    ++f.s;
  }
  return f;
}

Fields split_fast(double t) {
  Fields f{};
  split_cue_time(t, f.h, f.m, f.s, f.ms);
  return f;
}

// Counts the times checked and reports the first few that split differently.
class SplitChecker {
 public:
  void check(double t) {
    ++checked_;
    const Fields want = split_step_by_step(t);
    const Fields got = split_fast(t);
    if (got == want) return;
    if (++faults_ <= 5)
      ADD_FAILURE() << std::setprecision(17) << "t = " << t << ": " << got << ", step by step "
                    << want;
  }
  [[nodiscard]] long long checked() const { return checked_; }

 private:
  long long checked_ = 0;
  int faults_ = 0;
};

// The times of cues of the given length and interval, as write_cues sums them
// from start, while they fit.
void check_running_sums(SplitChecker& checker, double len_sec, double iv, double start, int cues) {
  for (int cue = 0; cue < cues; ++cue) {
    const double end = len_sec + start;
    if (end > 0x1p57) return;
    if (start >= 0.0) checker.check(start);
    if (end >= 0.0) checker.check(end);
    start = iv + end;
  }
}

// The times of the cues from the first cue, and from a start near each power of
// two up to the bound (as after very many cues).
TEST(SplitCueTime, AgreesWithTheStepsOnRunningSums) {
  std::vector<std::pair<double, double>> pairs = {
      {2.33, 0.55}, {1.0, 0.5},   {0.1, 0.0},   {0.001, 0.0},  {0.3, 0.2},      {3.7, 0.1},
      {0.7, 0.0},   {5.0, 1.25},  {4.2, 0.8},   {1.1, 0.11},   {59.999, 0.001}, {0.01, 0.003},
      {2.5, 0.25},  {7.77, 0.33}, {0.333, 0.0}, {12.34, 5.67}, {3599.9, 0.1},   {1.001, 0.999}};
  std::mt19937_64 gen(57);
  std::uniform_int_distribution<int> ms(1, 9999);
  std::uniform_int_distribution<int> gap(0, 2000);
  while (pairs.size() < 120) pairs.emplace_back(ms(gen) / 1000.0, gap(gen) / 1000.0);
  SplitChecker checker;
  for (const auto& [len_sec, iv] : pairs) {
    check_running_sums(checker, len_sec, iv, 0.0, 40000);
    for (int e = 10; e <= 57; ++e)
      check_running_sums(checker, len_sec, iv, std::ldexp(1.0, e) - 400 * (len_sec + iv), 800);
  }
  EXPECT_GT(checker.checked(), 10'000'000);
}

// The doubles next to every whole hour, minute, second and millisecond near
// each power of two up to the bound.
TEST(SplitCueTime, AgreesWithTheStepsNextToFieldBoundaries) {
  SplitChecker checker;
  for (int e = -10; e <= 57; ++e) {
    for (const double unit : {3600.0, 60.0, 1.0, 0.001}) {
      const double first = std::max(std::floor(std::ldexp(1.0, e) / unit) - 32, 0.0);
      for (int k = 0; k < 128; ++k) {
        const double boundary = std::min((first + k) * unit, 0x1p57);
        double below = boundary;
        double above = boundary;
        for (int step = 0; step < 32; ++step) {
          checker.check(below);
          if (above <= 0x1p57) checker.check(above);
          below = std::nextafter(below, 0.0);
          above = std::nextafter(above, 1e300);
        }
      }
    }
  }
  EXPECT_GT(checker.checked(), 2'000'000);
}

// Past the bound the steps lose whole seconds, and the two splits part: the
// bound is what keeps the fast one exact.
TEST(SplitCueTime, PartsFromTheStepsJustAboveTheBound) {
  platform::init_runtime();  // doubles round as the tools' do, on x87 too
  double t = 0x1p57;
  while (t < 0x1p57 + 0x1p20 && split_fast(t) == split_step_by_step(t))
    t = std::nextafter(t, 1e300);
  EXPECT_EQ(0x1p57 + 4544, t);
}

std::string timing_line(double start, double end) {
  char buf[kTimingLineMax];
  const std::size_t n = format_timing_line(start, end, buf);
  return {buf, n};
}

TEST(FormatTimingLine, MatchesPrintfFieldByField) {
  EXPECT_EQ("00:00:00,000 --> 00:00:02,330\n", timing_line(0.0, 2.33));
  EXPECT_EQ("00:00:-2,-329 --> 00:00:00,000\n", timing_line(-2.33, 0.0));
  EXPECT_EQ("100:59:59,500 --> 101:00:00,000\n", timing_line(363599.5, 363600.0));
  // Hours 999 and 1000 stand on both sides of the three-digit fields' short road.
  const double samples[] = {0.0,    0.001,  0.05,    0.5,         9.999,     59.9,     61.0, 3600.5,
                            -0.001, -0.05,  -9.5,    -61.25,      -3601.0,   1e9,      -1e9, 1e15,
                            -1e15,  8.9e18, -8.9e18, 1234567.891, 3599999.5, 3600000.0};
  for (const double a : samples) {
    for (const double b : samples)
      EXPECT_EQ(printf_timing_line(a, b), timing_line(a, b)) << a << " " << b;
  }
}

TEST(CueTimeFits, RefusesTimesBeyondTheExactSplitOrBelowZero) {
  EXPECT_TRUE(cue_time_fits(0.0));
  EXPECT_TRUE(cue_time_fits(-0.0));
  EXPECT_TRUE(cue_time_fits(1e15));
  EXPECT_TRUE(cue_time_fits(0x1p57));
  EXPECT_FALSE(cue_time_fits(-0x1p57));
  EXPECT_FALSE(cue_time_fits(-std::numeric_limits<double>::denorm_min()));
  EXPECT_FALSE(cue_time_fits(-2.33));
  EXPECT_FALSE(cue_time_fits(std::nextafter(0x1p57, 1e300)));
  EXPECT_FALSE(cue_time_fits(-std::nextafter(0x1p57, 1e300)));
  EXPECT_FALSE(cue_time_fits(1e308));
  EXPECT_FALSE(cue_time_fits(-1e300));
  EXPECT_FALSE(cue_time_fits(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(cue_time_fits(std::numeric_limits<double>::quiet_NaN()));
}

struct CueRun {
  bool ok;
  std::string out;
};

CueRun cues(const std::string& text, double len_sec, double iv,
            std::size_t block_size = kIoBlockSize) {
  TempFile in(text);
  TempFile out("");
  LineReader fin(in.fd(), block_size);
  OutputFile fout(out.fd(), block_size);
  const bool ok = write_cues(fin, fout, len_sec, iv) == 0;
  EXPECT_TRUE(fout.flush());
  return {ok, from_disk(out.contents())};
}

// The nth cue's timing line in a file of cues whose texts are one line each.
std::string nth_timing_line(const std::string& srt, int n) {
  std::size_t pos = 0;
  for (int i = 1; i < n; ++i) {
    for (int lines = 0; lines < 4; ++lines) pos = srt.find('\n', pos) + 1;
  }
  pos = srt.find('\n', pos) + 1;
  return srt.substr(pos, srt.find('\n', pos) + 1 - pos);
}

TEST(WriteCues, KeepsTheRunningSumsOfTheWorkedExample) {
  std::string text;
  for (int i = 1; i <= 26; ++i) text += "line " + std::to_string(i) + "\n";
  const CueRun run = cues(text, 2.33, 0.55);
  ASSERT_TRUE(run.ok);
  const struct {
    int cue;
    const char* line;
  } rows[] = {
      {1, "00:00:00,000 --> 00:00:02,330\n"},  {2, "00:00:02,880 --> 00:00:05,210\n"},
      {3, "00:00:05,760 --> 00:00:08,090\n"},  {6, "00:00:14,400 --> 00:00:16,730\n"},
      {17, "00:00:46,079 --> 00:00:48,409\n"}, {18, "00:00:48,959 --> 00:00:51,289\n"},
      {26, "00:01:11,999 --> 00:01:14,329\n"},
  };
  for (const auto& r : rows) EXPECT_EQ(r.line, nth_timing_line(run.out, r.cue)) << "cue " << r.cue;
}

TEST(WriteCues, OneCuePerNonBlankLine) {
  const std::string nul("a\0b", 3);
  const std::string long_line(100000, 'x');
  const struct {
    const char* name;
    std::string in, want;
  } rows[] = {
      {"empty input", "", ""},
      {"only empty lines", "\n\r\n\n", ""},
      {"empty lines leave no gap", "A\n\nB\n",
       "1\n00:00:00,000 --> 00:00:01,000\nA\n\n2\n00:00:01,500 --> 00:00:02,500\nB\n\n"},
      {"blanks make a cue", "  \n", "1\n00:00:00,000 --> 00:00:01,000\n  \n\n"},
      {"cut at the first cr", "a\rb\n", "1\n00:00:00,000 --> 00:00:01,000\na\n\n"},
      {"cr lf line end", "a\r\n", "1\n00:00:00,000 --> 00:00:01,000\na\n\n"},
      {"no final line end", "a", "1\n00:00:00,000 --> 00:00:01,000\na\n\n"},
      {"nul kept", nul + "\n", "1\n00:00:00,000 --> 00:00:01,000\n" + nul + "\n\n"},
      {"bom kept", "\xEF\xBB\xBFhi\n", "1\n00:00:00,000 --> 00:00:01,000\n\xEF\xBB\xBFhi\n\n"},
      {"long line is one cue", long_line + "\n",
       "1\n00:00:00,000 --> 00:00:01,000\n" + long_line + "\n\n"},
  };
  for (const auto& r : rows) {
    const CueRun run = cues(r.in, 1.0, 0.5);
    EXPECT_TRUE(run.ok) << r.name;
    EXPECT_EQ(r.want, run.out) << r.name;
  }
}

TEST(WriteCues, StopsBeforeATimeTooLargeToWrite) {
  const struct {
    double len_sec, iv;
    bool ok;
    const char* want;
  } rows[] = {
      {1e17, 0.0, false,
       "1\n00:00:00,000 --> 27777777777777:46:40,000\na\n\n"},  // cue 2 ends at 2e17
      {0x1p56, 0x1p56, false,
       "1\n00:00:00,000 --> 20015998343868:52:16,000\na\n\n"},  // cue 2 starts beyond
      {0x1p57, -0x1p57, true,  // ends at the bound and starts back at 0
       "1\n00:00:00,000 --> 40031996687737:44:32,000\na\n\n"
       "2\n00:00:00,000 --> 40031996687737:44:32,000\nb\n\n"
       "3\n00:00:00,000 --> 40031996687737:44:32,000\nc\n\n"},
      {std::nextafter(0x1p57, 1e300), 0.0, false, ""},
  };
  for (const auto& r : rows) {
    const CueRun run = cues("a\nb\nc\n", r.len_sec, r.iv);
    EXPECT_EQ(r.ok, run.ok) << std::fixed << r.len_sec;
    EXPECT_EQ(r.want, run.out) << std::fixed << r.len_sec;
  }
}

// Overlapping cues are written while every time stays at 0 or more. Once a
// cue starts earlier than the one before, the next starts earlier still, so
// the first time below 0 is the start of cue 2 (or the end of cue 1).
TEST(WriteCues, StopsBeforeATimeBelowZero) {
  const struct {
    double len_sec, iv;
    bool ok;
    const char* want;
  } rows[] = {
      {2.0, -1.0, true,
       "1\n00:00:00,000 --> 00:00:02,000\na\n\n2\n00:00:01,000 --> 00:00:03,000\nb\n\n"
       "3\n00:00:02,000 --> 00:00:04,000\nc\n\n"},
      {1.0, -1.0, true,  // every cue starts at 0
       "1\n00:00:00,000 --> 00:00:01,000\na\n\n2\n00:00:00,000 --> 00:00:01,000\nb\n\n"
       "3\n00:00:00,000 --> 00:00:01,000\nc\n\n"},
      {1.0, -1.5, false, "1\n00:00:00,000 --> 00:00:01,000\na\n\n"},   // cue 2 starts at -0.5
      {0.5, -0.75, false, "1\n00:00:00,000 --> 00:00:00,500\na\n\n"},  // cue 2 at -0.25
      {-2.33, 0.0, false, ""},
  };
  for (const auto& r : rows) {
    const CueRun run = cues("a\nb\nc\n", r.len_sec, r.iv);
    EXPECT_EQ(r.ok, run.ok) << r.len_sec << " " << r.iv;
    EXPECT_EQ(r.want, run.out) << r.len_sec << " " << r.iv;
  }
}

TEST(WriteCues, TenthsReachingASecondShowIt) {
  std::string text;
  for (int i = 1; i <= 10; ++i) text += "line\n";
  const CueRun run = cues(text, 0.1, 0.0);
  ASSERT_TRUE(run.ok);
  EXPECT_EQ("00:00:00,900 --> 00:00:01,000\n", nth_timing_line(run.out, 10));
}

// The cues as a plain loop writes them, line by line: numbers by to_string,
// timing lines by printf from the step-by-step split, texts cut at the first
// CR or LF.
std::string cues_plainly(const std::string& text, double len_sec, double iv) {
  std::string out;
  long long id = 0;
  double start = 0.0;
  for (const std::string& line : split_lines(text)) {
    if (line[0] == '\n' || line[0] == '\r') continue;
    const double end = len_sec + start;
    out += std::to_string(++id) + "\n" + printf_timing_line(start, end) +
           line.substr(0, line.find_first_of("\r\n")) + "\n\n";
    start = iv + end;
  }
  return out;
}

// FNV-1a: a whole output pinned in one number.
std::uint64_t fnv1a(const std::string& bytes) {
  return std::accumulate(
      bytes.begin(), bytes.end(), std::uint64_t{0xcbf29ce484222325},
      [](std::uint64_t h, char c) { return (h ^ static_cast<unsigned char>(c)) * 0x100000001b3; });
}

// The cues of "1" to "200000" as x86-64 writes them, on the inputs whose times
// came out a millisecond short where the x87 unit kept its sums and products in
// 80 bits: the tools' start-up makes it round each one to double.
TEST(WriteCues, TheTimesOfX8664OnAnyFloatingPointUnit) {
  platform::init_runtime();
  std::string text;
  for (int i = 1; i <= 200000; ++i) text += std::to_string(i) + "\n";
  const struct {
    double len_sec, iv;
    int cue;
    const char* line;
    std::uint64_t digest;  // FNV-1a of the whole output
  } rows[] = {
      {0.001, 0.001, 4909, "00:00:09,816 --> 00:00:09,816\n", 0x6773b3ddf407ce85},
      {0.01, 0.003, 96, "00:00:01,235 --> 00:00:01,245\n", 0xb831370771990387},
  };
  for (const auto& r : rows) {
    const CueRun run = cues(text, r.len_sec, r.iv);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(r.line, nth_timing_line(run.out, r.cue)) << r.len_sec << " " << r.iv;
    EXPECT_EQ(r.digest, fnv1a(run.out)) << r.len_sec << " " << r.iv;
  }
}

// Lines of every kind, CRs in some blocks and not in others, numbers past
// 9, 99 and 999, read in blocks that cut lines anywhere, and written through
// buffers that leave a cue no room in place (the smallest), room for one
// cue at a time, or for many.
TEST(WriteCues, WritesWhatAPlainLoopWritesWhateverTheBlocks) {
  const std::string pool[] = {"a\n",
                              "\n",
                              "\r\n",
                              "text line\n",
                              "cr lf\r\n",
                              "a\rb\n",
                              "\r",
                              " \n",
                              std::string("\0nul\n", 5),
                              "x\r\r\n",
                              "tail",
                              "",
                              "8 bytes\n",
                              std::string(255, 'm') + "\n",
                              std::string(256, 'n') + "\n",
                              std::string(257, 'o') + "\n",
                              std::string(260, 'p') + "\r\n",
                              std::string(300, 'L') + "\n"};
  std::mt19937 gen(24);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1);
  std::uniform_int_distribution<int> count(0, 1500);
  std::uniform_int_distribution<int> cr_free(0, 1);
  for (int round = 0; round < 12; ++round) {
    std::string in;
    const bool plain = cr_free(gen) == 0;  // lines with no CR at all
    for (int n = count(gen); n > 0; --n) {
      const std::string& line = pool[pick(gen)];
      if (!plain || line.find('\r') == std::string::npos) in += line;
    }
    const std::string want = cues_plainly(in, 2.33, 0.55);
    for (const std::size_t block :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{512}, std::size_t{1000},
          std::size_t{4096}, kIoBlockSize}) {
      const CueRun run = cues(in, 2.33, 0.55, block);
      EXPECT_TRUE(run.ok);
      ASSERT_EQ(want, run.out) << "block " << block << ", round " << round;
    }
  }
}

}  // namespace
