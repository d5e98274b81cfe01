// The timing line as printf writes it from convet_time_to_srt's fields: the
// reference that the hand-made formatter is checked against.
#pragma once

#include <cstdio>
#include <string>

#include "cue_writer.h"

inline std::string printf_timing_line(double start, double end) {
  long long a[4];
  long long b[4];
  convet_time_to_srt(start, a[0], a[1], a[2], a[3]);
  convet_time_to_srt(end, b[0], b[1], b[2], b[3]);
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf,
                              "%02lld:%02lld:%02lld,%03lld --> %02lld:%02lld:%02lld,%03lld\n", a[0],
                              a[1], a[2], a[3], b[0], b[1], b[2], b[3]);
  return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}
