#include "timing_line.h"

#include <cstddef>

namespace {

// What %s stops at in the C locale.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The scan takes at most this many bytes of a word and goes on after them.
constexpr std::size_t kWordMax = 19;

}  // namespace

bool is_timing_line(std::string_view line) {
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n && is_blank(line[i])) ++i;
  if (i == n) return false;
  const std::size_t word_end = i + kWordMax;
  while (i < n && i < word_end && !is_blank(line[i])) ++i;
  while (i < n && is_blank(line[i])) ++i;
  if (line.substr(i, 3) != "-->") return false;
  i += 3;
  while (i < n && is_blank(line[i])) ++i;
  return i < n;
}
