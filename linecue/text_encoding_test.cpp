/*
 * Checks the byte order mark detection and the UTF-16 to UTF-8 decoder against tables of literal
 * bytes. The decoder's rows are written once as UTF-16 units; helpers turn them into little-endian
 * bytes, swap those for big-endian, and feed either form to a fresh decoder in two pieces. The
 * expected UTF-8 must come out the same for both byte orders and every cut.
 */
#include "text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TakeByteOrderMark, NamesTheEncodingAndTakesTheMarkOff) {
  const struct {
    // Rows holding a NUL give their length, 4 for FF FE 6C 00: a view of the bare literal would
    // stop at the NUL and lose half a unit.
    std::string_view in;
    TextEncoding want;
    std::string_view rest;
  } rows[] = {
      {"\xEF\xBB\xBFlength=2\n", TextEncoding::kUtf8, "length=2\n"},
      {std::string_view("\xFF\xFEl\0", 4), TextEncoding::kUtf16Le, std::string_view("l\0", 2)},
      {std::string_view("\xFE\xFF\0l", 4), TextEncoding::kUtf16Be, std::string_view("\0l", 2)},
      {"length=2\n", TextEncoding::kUtf8, "length=2\n"},
      {"\xEF\xBB", TextEncoding::kUtf8, "\xEF\xBB"},  // half a mark is text
      {"\xFF", TextEncoding::kUtf8, "\xFF"},
      {"", TextEncoding::kUtf8, ""},
  };
  for (const auto& r : rows) {
    // A copy, because the call shortens the view it is given and the row is const.
    std::string_view bytes = r.in;
    EXPECT_EQ(r.want, take_byte_order_mark(bytes)) << r.in;
    EXPECT_EQ(r.rest, bytes) << r.in;
  }
}

// Little-endian units as the bytes of a string.
std::string utf16le(std::u16string_view units) {
  std::string bytes;
  for (const char16_t u : units) {
    // Low byte first: U+300A becomes 0A 30, so a line feed's byte turns up inside a character.
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

std::string swapped(std::string bytes) {
  // Pairs only, so 0A 30 becomes 30 0A; an odd last byte would stay where it is.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

// One decoder takes both pieces, so it must carry a split unit or surrogate pair over to the
// second call. A cut beyond the size would make substr throw.
std::string decoded(bool big_endian, const std::string& bytes, std::size_t cut) {
  Utf16Decoder decoder(big_endian);
  std::string out;
  decoder.decode(std::string_view(bytes).substr(0, cut), out);
  decoder.decode(std::string_view(bytes).substr(cut), out);
  return out;
}

// Each text in both byte orders, cut into two pieces at every byte.
TEST(Utf16Decoder, DecodesToUtf8WhereverThePiecesAreCut) {
  const struct {
    const char* name;
    std::u16string units;
    std::string want;
  } rows[] = {
      {"ascii with cr lf", u"length=2.33\r\n", "length=2.33\r\n"},
      {"two and three bytes", u"é長さ", "\xC3\xA9\xE9\x95\xB7\xE3\x81\x95"},
      {"byte 0x0A in a unit", u"\u010A\u300A\u4E0A", "\xC4\x8A\xE3\x80\x8A\xE4\xB8\x8A"},
      {"bytes 0x0D 0x0A in a row", u"\u0D15\u4E0A\n", "\xE0\xB4\x95\xE4\xB8\x8A\n"},
      {"surrogate pair", u"a🎬b",
       "a\xF0\x9F\x8E\xAC"
       "b"},
      {"lone low surrogate", std::u16string{u'a', char16_t{0xDC00}, u'b'},
       "a\xEF\xBF\xBD"
       "b"},
      {"high surrogate without its low one", std::u16string{char16_t{0xD83C}, u'b'},
       "\xEF\xBF\xBD"
       "b"},
      {"nul", std::u16string(1, u'\0'), std::string(1, '\0')},
      // The bounds of each UTF-8 length and of the surrogates.
      {"last of one byte, first of two", u"\u007F\u0080", "\x7F\xC2\x80"},
      {"last of two bytes", u"\u07FF", "\xDF\xBF"},
      {"first of three bytes", u"\u0800", "\xE0\xA0\x80"},
      {"last before the surrogates", u"\uD7FF", "\xED\x9F\xBF"},
      {"first after the surrogates", u"\uE000", "\xEE\x80\x80"},
      {"last of three bytes", u"\uFFFF", "\xEF\xBF\xBF"},
      {"lone low surrogate at the very end", std::u16string{u'a', char16_t{0xDC00}},
       "a\xEF\xBF\xBD"},
  };
  for (const auto& r : rows) {
    const std::string le = utf16le(r.units);
    // Both ends are included, so either piece may be empty. For the surrogate pair row, 8 bytes
    // long, cut 3 splits the high surrogate and cut 4 parts it from the low one.
    for (std::size_t cut = 0; cut <= le.size(); ++cut) {
      EXPECT_EQ(r.want, decoded(false, le, cut)) << r.name << ", cut at " << cut;
      EXPECT_EQ(r.want, decoded(true, swapped(le), cut))
          << r.name << ", big-endian, cut at " << cut;
    }
  }
}

}  // namespace
