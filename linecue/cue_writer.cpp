#include "cue_writer.h"

#include <cstring>
#include <string_view>

namespace {

// Up to 2^57 s the split is exact. hours * 3600 is then a multiple of 16 no
// larger than 2^57, which a double holds exactly. And a quotient t / 3600 never
// rounds up to a whole n of hours that t has not reached: it would have to lie
// within half a unit of n's last place, that is t within 1800 such units under
// 3600 n, yet the double under 3600 n is at least 2048 of them away (3600 is
// above 2^11). The minutes hold by 30 against 32 likewise. Above 2^57 the
// product rounds: whole seconds are lost, then minutes and seconds go negative.
constexpr double kMaxCueSeconds = 0x1p57;

// Like printf's %0*lld: the sign counts toward the width. Out of line, so that
// put_field's path for the common fields stays as short as it is.
[[gnu::noinline]] char* put_padded(char* p, long long value, int width) {
  auto u = static_cast<unsigned long long>(value);
  if (value < 0) {
    u = 0 - u;
    *p++ = '-';
    --width;
  }
  // Written from the last digit back, with no buffer of its own, which the
  // stack protector would check on every call.
  int n = 1;
  for (auto rest = u / 10; rest != 0; rest /= 10) ++n;
  for (int i = n; i < width; ++i) *p++ = '0';
  char* const end = p + n;
  for (char* q = end; q != p; u /= 10) *--q = static_cast<char>('0' + u % 10);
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

// put_padded for a time code's field (width 2 or 3). Dividing digits out per
// field cost more than the time arithmetic itself.
char* put_field(char* p, long long value, int width) {
  if (value < 0 || value >= 1000) return put_padded(p, value, width);
  if (width == 2 && value < 100) {
    std::memcpy(p, kDigits.text[value] + 1, 2);
    return p + 2;
  }
  std::memcpy(p, kDigits.text[value], 3);
  return p + 3;
}

char* put_time(char* p, double total_seconds) {
  long long h = 0;
  long long m = 0;
  long long s = 0;
  long long s3 = 0;
  convet_time_to_srt(total_seconds, h, m, s, s3);
  p = put_field(p, h, 2);
  *p++ = ':';
  p = put_field(p, m, 2);
  *p++ = ':';
  p = put_field(p, s, 2);
  *p++ = ',';
  return put_field(p, s3, 3);
}

}  // namespace

void convet_time_to_srt(double total_seconds, long long& hours, long long& minutes,
                        long long& seconds, long long& sec3) {
  hours = static_cast<long long>(total_seconds / 3600.0);
  const auto hour_part = static_cast<double>(hours * 3600);
  minutes = static_cast<long long>((total_seconds - hour_part) / 60.0);
  const auto minute_part = static_cast<double>(minutes * 60);
  seconds = static_cast<long long>(total_seconds - hour_part - minute_part);
  const double sec2 = total_seconds - hour_part - minute_part - static_cast<double>(seconds);
  sec3 = static_cast<long long>((sec2 + 1e-15) * 1000.0);
  // Below 8 s a time can lie within 1e-15 under a whole second (ten sums of
  // 0.1 give 0.9999999999999999); the lift makes it that second, which then
  // is 8 at most and carries no further.
  if (sec3 == 1000) {
    sec3 = 0;
    ++seconds;
  }
}

bool cue_time_fits(double seconds) { return seconds >= 0.0 && seconds <= kMaxCueSeconds; }

std::size_t format_timing_line(double start, double end, char* out) {
  char* p = put_time(out, start);
  std::memcpy(p, " --> ", 5);  // NOLINT(bugprone-not-null-terminated-result): a counted range
  p = put_time(p + 5, end);
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

long long write_cues(LineReader& fin, OutputFile& fout, double len_sec, double iv) {
  long long id = 0;
  double start = 0.0;
  double end = 0.0;
  char head[kTimingLineMax + 24];
  std::string_view line;
  while (fout.ok() && fin.next(line)) {
    // An empty line makes no cue and does not move the time on.
    if (line[0] == '\n' || line[0] == '\r') continue;
    if (line.back() == '\n') line.remove_suffix(1);
    if (const void* cr = std::memchr(line.data(), '\r', line.size())) {
      line = line.substr(0, static_cast<std::size_t>(static_cast<const char*>(cr) - line.data()));
    }
    end = len_sec + start;
    if (!cue_time_fits(start) || !cue_time_fits(end)) return id + 1;
    char* p = put_padded(head, ++id, 1);
    *p++ = '\n';
    p += format_timing_line(start, end, p);
    fout.write(std::string_view(head, static_cast<std::size_t>(p - head)));
    fout.write(line);
    fout.write("\n\n");
    // The running sum, not id * (len_sec + iv): stored files carry its rounding.
    start = iv + end;
  }
  return 0;
}
