/*
 * Tells a text's encoding from its first bytes and turns UTF-16 into UTF-8. decode pairs bytes
 * into units and hands each to put, which joins surrogate pairs and has append_utf8 write the
 * result. Half a unit or half a pair stays in the decoder between calls, so one decoder must get a
 * text's pieces in order.
 */
#include "text_encoding.h"

namespace {

constexpr unsigned kReplacement = 0xFFFD;

bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit < 0xE000; }

// U+0D15 takes the three-byte branch and gives 0xE0 0xB4 0x95.
void append_utf8(unsigned code_point, std::string& out) {
  const auto byte = [&out](unsigned b) { out += static_cast<char>(b); };
  if (code_point < 0x80) {
    byte(code_point);
  } else if (code_point < 0x800) {
    byte(0xC0 | code_point >> 6);
    byte(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    byte(0xE0 | code_point >> 12);
    byte(0x80 | (code_point >> 6 & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  } else {
    byte(0xF0 | code_point >> 18);
    byte(0x80 | (code_point >> 12 & 0x3F));
    byte(0x80 | (code_point >> 6 & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  }
}

}  // namespace

TextEncoding take_byte_order_mark(std::string_view& first_bytes) {
  const struct {
    std::string_view mark;
    TextEncoding encoding;
  } marks[] = {{"\xEF\xBB\xBF", TextEncoding::kUtf8},
               {"\xFF\xFE", TextEncoding::kUtf16Le},
               {"\xFE\xFF", TextEncoding::kUtf16Be}};
  for (const auto& m : marks) {
    if (first_bytes.starts_with(m.mark)) {
      first_bytes.remove_prefix(m.mark.size());
      return m.encoding;
    }
  }
  return TextEncoding::kUtf8;
}

void Utf16Decoder::decode(std::string_view bytes, std::string& out) {
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Negative means that no byte is held; 0 could not, being a byte of ordinary UTF-16 text.
    if (held_byte_ < 0) {
      held_byte_ = b;
      continue;
    }
    const auto first = static_cast<unsigned>(held_byte_);
    held_byte_ = -1;
    put(big_endian_ ? first << 8 | b : b << 8 | first, out);
  }
}

void Utf16Decoder::put(unsigned unit, std::string& out) {
  if (high_surrogate_ != 0) {
    const unsigned high = high_surrogate_;
    high_surrogate_ = 0;
    if (is_low_surrogate(unit)) {
      // 0xD83D then 0xDE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      append_utf8(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), out);
      return;
    }
    // Only the waiting half is replaced; the unit that broke the pair goes on below, as it may be
    // a character or a new high half.
    append_utf8(kReplacement, out);
  }
  if (is_high_surrogate(unit)) {
    high_surrogate_ = unit;
  } else {
    append_utf8(is_low_surrogate(unit) ? kReplacement : unit, out);
  }
}
