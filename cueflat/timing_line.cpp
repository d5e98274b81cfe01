#include "timing_line.h"

#include <array>
#include <cstddef>

namespace {

// What %s stops at in the C locale; a table, since every byte up to the
// second word is looked at.
constexpr std::array<bool, 256> kBlank = [] {
  std::array<bool, 256> blank{};
  for (const unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) blank[c] = true;
  return blank;
}();

// The scan takes at most this many bytes of a word and goes on after them.
constexpr std::ptrdiff_t kWordMax = 19;

}  // namespace

bool is_timing_line(std::string_view line) {
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  const auto* const end = p + line.size();
  while (p != end && kBlank[*p]) ++p;
  if (p == end) return false;
  const auto* const word_end = end - p > kWordMax ? p + kWordMax : end;
  while (p != word_end && !kBlank[*p]) ++p;
  while (p != end && kBlank[*p]) ++p;
  if (end - p < 3 || p[0] != '-' || p[1] != '-' || p[2] != '>') return false;
  p += 3;
  while (p != end && kBlank[*p]) ++p;
  return p != end;
}
