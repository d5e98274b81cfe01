#include "timing_line.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "byte_words.h"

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

bool is_timing_line(std::string_view line, std::size_t arrow) {
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  const auto* const end = p + line.size();
  const auto* const at = p + arrow;
  while (kBlank[*p]) ++p;  // stops at the arrow at the latest
  const auto* word_end = at;
  while (word_end != p && kBlank[word_end[-1]]) --word_end;
  const std::ptrdiff_t word = word_end - p;
  // A shorter word right before the arrow runs on into it, and a later arrow
  // may still follow: only the whole scan can tell.
  if (word_end == at && word != kWordMax) return is_timing_line(line);
  // A blank inside the word, or a longer word, means the scan wants "-->"
  // before the first one. Gathered without a branch per byte, which the
  // processor would mispredict at the word's end.
  bool blank = word > kWordMax;
  for (const auto* c = p; c != word_end; ++c) blank |= kBlank[*c];
  if (blank) return false;
  p = at + 3;
  while (p != end && kBlank[*p]) ++p;
  return p != end;
}

const char* usual_timing_line_start(const char* floor, const char* arrow, const char* end) {
  if (arrow - floor < 2 || end - arrow < 5 || arrow[-1] != ' ' || arrow[3] != ' ' ||
      kBlank[static_cast<unsigned char>(arrow[4])]) {
    return nullptr;
  }
  // Back from the first word's end, eight bytes at a time, to the last byte
  // below 0x21: the usual word holds none, and the '\n' of the line before
  // ends it.
  const char* const word_end = arrow - 1;
  for (const char* p = word_end; word_end - p <= kWordMax && p - floor >= 8; p -= 8) {
    const std::uint64_t low = byte_words::below(byte_words::load(p - 8), 0x21);
    if (low != 0) {
      const char* const before = p - 8 + byte_words::last_marked(low);
      const std::ptrdiff_t word = word_end - before - 1;
      return *before == '\n' && word >= 1 && word <= kWordMax ? before + 1 : nullptr;
    }
  }
  return nullptr;  // a longer word, or one near floor: the full test decides
}
