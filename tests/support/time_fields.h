// What the fields of a SubRip time code must be for a time of 0 or more, as
// convet_time_to_srt splits it: the check that the unit tests and the fuzz
// targets share.
#pragma once

#include <sstream>
#include <string>

#include "cue_writer.h"

// Empty when the fields of t are in range (minutes and seconds below 60,
// milliseconds below 1000) and add up to the whole seconds of t, or to the next
// second with no milliseconds when the lift of the milliseconds carried into
// it; otherwise what is wrong.
inline std::string time_fields_fault(double t) {
  long long h = 0;
  long long m = 0;
  long long s = 0;
  long long ms = 0;
  convet_time_to_srt(t, h, m, s, ms);
  std::ostringstream fault;
  fault.precision(17);
  const bool in_range = 0 <= m && m < 60 && 0 <= s && s < 60 && 0 <= ms && ms < 1000;
  const auto whole = static_cast<unsigned long long>(t);
  const auto shown = static_cast<unsigned long long>(h * 3600 + m * 60 + s);
  const bool adds_up = shown == whole || (shown == whole + 1 && ms == 0);
  if (!in_range || !adds_up) {
    fault << "t = " << t << ": " << h << ":" << m << ":" << s << "," << ms
          << (in_range ? " do not add up to its whole seconds" : " out of range");
  }
  return fault.str();
}
