#include "timing_line.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "byte_words.h"
#include "line_start.h"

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

using Byte = unsigned char;

// Whether a second word follows the arrow at p.
bool word_after_arrow(const Byte* p, const Byte* const end) {
  p += 3;
  while (p != end && kBlank[*p]) ++p;
  return p != end;
}

// The scan itself, byte by byte from the first word at p, for the shapes that
// the word before the arrow cannot decide.
bool scans_as_timing_line(const Byte* p, const Byte* const end) {
  const Byte* const word_end = end - p > kWordMax ? p + kWordMax : end;
  while (p != word_end && !kBlank[*p]) ++p;
  while (p != end && kBlank[*p]) ++p;
  if (end - p < 3 || p[0] != '-' || p[1] != '-' || p[2] != '>') return false;
  return word_after_arrow(p, end);
}

// The line whose first "-->" starts at byte arrow: in the usual timing line
// the first word ends at the blanks before the arrow, so only that word is
// looked at.
bool reads_from_arrow(std::string_view line, std::size_t arrow) {
  const auto* p = reinterpret_cast<const Byte*>(line.data());
  const auto* const end = p + line.size();
  const auto* const at = p + arrow;
  while (kBlank[*p]) ++p;  // stops at the arrow at the latest
  const auto* word_end = at;
  while (word_end != p && kBlank[word_end[-1]]) --word_end;
  const std::ptrdiff_t word = word_end - p;
  // A shorter word right before the arrow runs on into it, and a later arrow
  // may still follow: only the whole scan can tell.
  if (word_end == at && word != kWordMax) return scans_as_timing_line(p, end);
  // A blank inside the word, or a longer word, means the scan wants "-->"
  // before the first one. Gathered without a branch per byte, which the
  // processor would mispredict at the word's end.
  bool blank = word > kWordMax;
  for (const auto* c = p; c != word_end; ++c) blank |= kBlank[*c];
  return !blank && word_after_arrow(at, end);
}

// The start of the line, if it is a timing line of the usual shape (the first
// word at the line's start, one blank, the arrow, one blank and the second
// word); null when it may be a line of any other shape.
const char* usual_timing_line_start(const char* begin, const char* arrow, const char* stop) {
  if (arrow - begin < 2 || stop - arrow < 5 || arrow[-1] != ' ' || arrow[3] != ' ' ||
      kBlank[static_cast<Byte>(arrow[4])]) {
    return nullptr;
  }
  // Back from the first word's end, eight bytes at a time, to the last byte
  // below 0x21: the usual word holds none, and the '\n' of the line before
  // ends it.
  const char* const word_end = arrow - 1;
  for (const char* p = word_end; word_end - p <= kWordMax && p - begin >= 8; p -= 8) {
    const std::uint64_t low = byte_words::below(byte_words::load(p - 8), 0x21);
    if (low != 0) {
      const char* const before = p - 8 + byte_words::last_marked(low);
      const std::ptrdiff_t word = word_end - before - 1;
      return *before == '\n' && word >= 1 && word <= kWordMax ? before + 1 : nullptr;
    }
  }
  return nullptr;  // a longer word, or one near begin: the full test decides
}

// Any other line, from the arrow on: out of line, so that the usual one saves
// no registers on its way.
[[gnu::noinline]] const char* other_timing_line_start(const char* begin, std::string_view rest) {
  const char* const start = line_start(begin, rest.data());
  const std::string_view line(start, static_cast<std::size_t>(rest.data() + rest.size() - start));
  return reads_from_arrow(line, static_cast<std::size_t>(rest.data() - start)) ? start : nullptr;
}

}  // namespace

const char* timing_line_start(const char* begin, const char* arrow, const char* stop) {
  if (const char* usual = usual_timing_line_start(begin, arrow, stop)) return usual;
  return other_timing_line_start(begin, {arrow, static_cast<std::size_t>(stop - arrow)});
}
