#include "cue_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "byte_words.h"

namespace {

// Up to 2^57 s the time code's split, taken step by step in doubles (hours,
// then minutes, then seconds of what is left), is exact, and splitting the
// whole seconds as integers gives the same fields. hours * 3600 is then a
// multiple of 16 no larger than 2^57, which a double holds exactly. And a
// quotient t / 3600 never rounds up to a whole n of hours that t has not
// reached: it would have to lie within half a unit of n's last place, that is
// t within 1800 such units under 3600 n, yet the double under 3600 n is at
// least 2048 of them away (3600 is above 2^11). The minutes hold by 30 against
// 32 likewise. Above 2^57 the product rounds: whole seconds are lost, then
// minutes and seconds go negative.
constexpr double kMaxCueSeconds = 0x1p57;

// Hours of four digits or more. Out of line, so that the paths for the common
// fields stay as short as they are.
[[gnu::noinline]] char* put_long_hours(char* p, unsigned long long hours) {
  // Written from the last digit back, with no buffer of its own, which the
  // stack protector would check on every call.
  int n = 1;
  for (auto rest = hours / 10; rest != 0; rest /= 10) ++n;
  char* const end = p + n;
  for (char* q = end; q != p; hours /= 10) *--q = static_cast<char>('0' + hours % 10);
  return end;
}

// "000" to "999": the fields of a time code are copied, not divided out.
struct DigitTable {
  char text[1000][3];
};

constexpr DigitTable make_digit_table() {
  DigitTable t{};
  for (int i = 0; i < 1000; ++i) {
    t.text[i][0] = static_cast<char>('0' + i / 100);
    t.text[i][1] = static_cast<char>('0' + i / 10 % 10);
    t.text[i][2] = static_cast<char>('0' + i % 10);
  }
  return t;
}

constexpr DigitTable kDigits = make_digit_table();

// A time that cue_time_fits(): its minutes, seconds and milliseconds are in
// range, so they are copied without a check; dividing digits out per field
// cost more than the time arithmetic itself. Inline in the loop over cues,
// where the two times of a cue are then worked on side by side.
[[gnu::always_inline]] inline char* put_cue_time(char* p, double total_seconds) {
  long long h = 0;
  long long m = 0;
  long long s = 0;
  long long s3 = 0;
  convet_time_to_srt(total_seconds, h, m, s, s3);
  if (h < 100) {
    std::memcpy(p, kDigits.text[h] + 1, 2);
    p += 2;
  } else if (h < 1000) {
    std::memcpy(p, kDigits.text[h], 3);
    p += 3;
  } else {
    p = put_long_hours(p, static_cast<unsigned long long>(h));
  }
  p[0] = ':';
  std::memcpy(p + 1, kDigits.text[m] + 1, 2);
  p[3] = ':';
  std::memcpy(p + 4, kDigits.text[s] + 1, 2);
  p[6] = ',';
  std::memcpy(p + 7, kDigits.text[s3], 3);
  return p + 10;
}

// "START --> END\n"; returns its end.
[[gnu::always_inline]] inline char* put_timing_line(char* p, double start, double end) {
  p = put_cue_time(p, start);
  std::memcpy(p, " --> ", 5);  // NOLINT(bugprone-not-null-terminated-result): a counted range
  p = put_cue_time(p + 5, end);
  *p = '\n';
  return p + 1;
}

// More digits than any count of lines a file can hold.
constexpr std::size_t kNumberMax = 20;

// Adds one to the decimal number in [first, end), which may hold no digit yet;
// returns its first digit, which moves back when the number grows one.
char* count_up(char* first, char* end) {
  char* p = end;
  while (p != first && p[-1] == '9') *--p = '0';
  if (p == first) {
    *--first = '1';
  } else {
    ++p[-1];
  }
  return first;
}

// The end of the text from p to line_end: its first CR, if it has one.
const char* cut_at_cr(const char* p, const char* line_end) {
  const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(line_end - p));
  return cr == nullptr ? line_end : static_cast<const char*>(cr);
}

// The start of the line after the one at p, or end.
const char* next_line(const char* p, const char* end) {
  const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
  return nl == nullptr ? end : static_cast<const char*>(nl) + 1;
}

// Up to this much of a line's text goes into the writer's buffer with its
// cue; the rest of a longer line is written after it.
constexpr std::size_t kTextInPlace = 256;

// A cue's number and its line end, its timing line, kTextInPlace bytes of
// text and the blank line.
constexpr std::size_t kCueInPlace = kNumberMax + 1 + kTimingLineMax + kTextInPlace + 2;

// Copies the text of the line at p to out, eight bytes at a time, up to its
// first '\n' (or '\r', with StopAtCr) or max bytes; returns the bytes copied.
// Loads stay below limit and stores below out + max, but they run on past the
// bytes copied: searching and copying in one go costs less than a search and a
// copy of such short lines.
template <bool StopAtCr>
std::size_t copy_text(const char* p, const char* limit, char* out, std::size_t max) {
  const std::size_t words = std::min(max, static_cast<std::size_t>(limit - p)) / 8 * 8;
  std::size_t i = 0;
  for (; i != words; i += 8) {
    const std::uint64_t word = byte_words::load(p + i);
    std::memcpy(out + i, &word, 8);
    std::uint64_t ends = byte_words::equal_to(word, '\n');
    if (StopAtCr) ends |= byte_words::equal_to(word, '\r');
    if (ends != 0) return i + static_cast<std::size_t>(byte_words::first_marked(ends));
  }
  for (; i != max && p + i != limit && p[i] != '\n' && !(StopAtCr && p[i] == '\r'); ++i) {
    out[i] = p[i];
  }
  return i;
}

// The text of the line at p, up to its first '\n' (or its first CR, with
// has_cr), and the blank line after it; returns the start of the next line.
const char* write_text(OutputFile& fout, const char* p, const char* end, bool has_cr) {
  const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
  const char* text_end = nl == nullptr ? end : static_cast<const char*>(nl);
  const char* const next = nl == nullptr ? end : text_end + 1;
  if (has_cr) text_end = cut_at_cr(p, text_end);
  fout.write(std::string_view(p, static_cast<std::size_t>(text_end - p)));
  fout.write("\n\n");
  return next;
}

// A cue's number, its digits and line end, of which kNumberMax + 1 bytes may
// be read from its start, and its times.
struct CueHead {
  const char* number;
  std::size_t number_size;
  double start;
  double end;
};

// The cue of the line at p, in pieces; returns the start of the next line.
const char* write_cue_in_pieces(OutputFile& fout, const CueHead& cue, const char* p,
                                const char* end, bool has_cr) {
  char head[kNumberMax + 1 + kTimingLineMax];
  std::memcpy(head, cue.number, cue.number_size);
  const std::size_t timing = format_timing_line(cue.start, cue.end, head + cue.number_size);
  fout.write({head, cue.number_size + timing});
  return write_text(fout, p, end, has_cr);
}

// The cue of the line at p, formatted at out, the writer's room for
// kCueInPlace bytes; a text longer than kTextInPlace goes on in pieces.
// Returns the start of the next line.
[[gnu::always_inline]] inline const char* put_cue(OutputFile& fout, char* out, const CueHead& cue,
                                                  const char* p, const char* end, bool has_cr) {
  std::memcpy(out, cue.number, kNumberMax + 1);
  out = put_timing_line(out + cue.number_size, cue.start, cue.end);
  const std::size_t text = has_cr ? copy_text<true>(p, end, out, kTextInPlace)
                                  : copy_text<false>(p, end, out, kTextInPlace);
  out += text;
  p += text;
  if (p != end && *p != '\n' && *p != '\r') {
    fout.commit(out);
    return write_text(fout, p, end, has_cr);
  }
  out[0] = '\n';
  out[1] = '\n';
  fout.commit(out + 2);
  if (p == end) return end;
  return *p == '\n' ? p + 1 : next_line(p, end);
}

const char* write_cue(OutputFile& fout, const CueHead& cue, const char* p, const char* end,
                      bool has_cr) {
  char* const out = fout.room(kCueInPlace);
  return out != nullptr ? put_cue(fout, out, cue, p, end, has_cr)
                        : write_cue_in_pieces(fout, cue, p, end, has_cr);
}

}  // namespace

// The fields in the time code's order, as the tool has always taken them.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
void convet_time_to_srt(double total_seconds, long long& hours, long long& minutes,
                        long long& seconds, long long& sec3) {
  // Up to the bound every subtraction of the step-by-step split is exact, so
  // the fraction it takes the milliseconds from is the time's own, which this
  // subtraction gives exactly too. The fraction lies in [0, 1): the
  // milliseconds are 0 to 999 once a lift to 1000 is carried. Below 8 s a
  // time can lie within 1e-15 under a whole second (ten sums of 0.1 give
  // 0.9999999999999999); the lift makes it that second.
  const auto truncated = static_cast<long long>(total_seconds);
  sec3 = static_cast<long long>((total_seconds - static_cast<double>(truncated) + 1e-15) * 1000.0);
  auto whole = static_cast<unsigned long long>(truncated);
  if (sec3 == 1000) {
    sec3 = 0;
    ++whole;
  }
  // Unsigned, each division by a constant is a multiplication.
  hours = static_cast<long long>(whole / 3600);
  const auto in_hour = static_cast<unsigned>(whole % 3600);
  minutes = in_hour / 60;
  seconds = in_hour % 60;
}

bool cue_time_fits(double seconds) { return seconds >= 0.0 && seconds <= kMaxCueSeconds; }

std::size_t format_timing_line(double start, double end, char* out) {
  return static_cast<std::size_t>(put_timing_line(out, start, end) - out);
}

long long write_cues(LineReader& fin, OutputFile& fout, TimingValues values) {
  long long id = 0;
  double start = 0.0;
  double end = 0.0;
  // The cue number counts up in its own digits, ended by its line end: it is
  // never formatted afresh. It is copied as a whole kNumberMax + 1 bytes, for
  // which the room after it is kept, and counted up for the next cue only once
  // it is copied: a load of bytes just stored one at a time would wait for
  // the stores.
  char digits[2 * (kNumberMax + 1)] = {};
  char* const number_end = digits + kNumberMax;
  *number_end = '\n';
  char* number = count_up(number_end, number_end);
  std::span<char> lines;
  while (fout.ok() && fin.next_lines(lines)) {
    const char* p = lines.data();
    const char* const lines_end = p + lines.size();
    // Most files hold no CR: their lines need no search for one.
    const bool has_cr = std::memchr(p, '\r', lines.size()) != nullptr;
    while (p != lines_end && fout.ok()) {
      // An empty line makes no cue and does not move the time on.
      if (*p == '\n' || *p == '\r') {
        p = *p == '\n' ? p + 1 : next_line(p, lines_end);
        continue;
      }
      end = values.len_sec + start;
      if (!cue_time_fits(start) || !cue_time_fits(end)) return id + 1;
      ++id;
      const auto number_size = static_cast<std::size_t>(number_end + 1 - number);
      p = write_cue(fout, {number, number_size, start, end}, p, lines_end, has_cr);
      number = count_up(number, number_end);
      // The running sum, not id * (len_sec + iv): stored files carry its rounding.
      start = values.iv + end;
    }
  }
  return 0;
}
