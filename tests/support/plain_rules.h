// The tools' rules written plainly, step by step, a line and a byte at a time,
// as the references that the fast code is checked against.
#pragma once

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The fields of a SubRip time code.
struct TimeFields {
  long long h, m, s, ms;
  bool operator==(const TimeFields& o) const {
    return h == o.h && m == o.m && s == o.s && ms == o.ms;
  }
};

inline std::ostream& operator<<(std::ostream& os, const TimeFields& f) {
  return os << f.h << ":" << f.m << ":" << f.s << "," << f.ms;
}

// A time split as the time code's rule is written: truncated quotients, the
// products of whole hours and minutes rounded to doubles, then rounded double
// subtractions from left to right; the milliseconds lifted by 1e-15, and a
// lift that reaches 1000 ms makes the next second. Any time, negative ones
// too, whose fields then keep its sign. Each product is formed from the whole
// number rounded to a double: as a double product of exact factors it rounds
// on every unit, and an x87 converts a 64-bit integer without rounding.
inline TimeFields split_time_plainly(double t) {
  TimeFields f{};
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

// linecue's timing line as printf writes it from the plain split's fields.
inline std::string printf_timing_line(double start, double end) {
  const TimeFields a = split_time_plainly(start);
  const TimeFields b = split_time_plainly(end);
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf,
                              "%02lld:%02lld:%02lld,%03lld --> %02lld:%02lld:%02lld,%03lld\n", a.h,
                              a.m, a.s, a.ms, b.h, b.m, b.s, b.ms);
  return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

// The lines of the bytes, each with its '\n'; the last one may have none.
inline std::vector<std::string> split_lines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t nl = bytes.find('\n');
    const std::size_t stop = nl == std::string_view::npos ? bytes.size() : nl + 1;
    lines.emplace_back(bytes.substr(0, stop));
    bytes.remove_prefix(stop);
  }
  return lines;
}

// What the C runtime's scan says of the line. A NUL byte counts as an ordinary
// byte of a word: it becomes an 'x', which the scan reads past.
inline bool sscanf_reads_timing_line(std::string_view line) {
  std::string text(line);
  std::replace(text.begin(), text.end(), '\0', 'x');
  char start_str[20];
  char end_str[20];
  return std::sscanf(text.c_str(), "%19s --> %19s", start_str, end_str) == 2;
}

// One line without its markup: a '<' and everything up to the first '>' after
// it go; a '<' with no '>' after it on the line is text.
inline std::string strip_tags_plainly(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const std::size_t close = line[i] == '<' ? line.find('>', i) : std::string_view::npos;
    if (close != std::string_view::npos) {
      i = close;
    } else {
      out += line[i];
    }
  }
  return out;
}

// cueflat's output: a line is written, markup removed, when neither it nor the
// next line is a timing line; the last line always is.
inline std::string flatten_plainly(std::string_view bytes) {
  const std::vector<std::string> lines = split_lines(bytes);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i + 1 == lines.size() ||
        (!sscanf_reads_timing_line(lines[i]) && !sscanf_reads_timing_line(lines[i + 1]))) {
      out += strip_tags_plainly(lines[i]);
    }
  }
  return out;
}
