// The settings file in each encoding Notepad saves: the same text, the same values.
#include <gtest/gtest.h>

#include <string>

#include "settings_file.h"
#include "temp_dir.h"

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";

// The bytes of a UTF-16 file holding the units, mark first. Shifts split each unit, so the
// machine's own byte order plays no part: u'l', 0x006C, gives 6C 00 in little-endian order and 00
// 6C in big-endian order.
std::string utf16(std::u16string_view units, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t u : units) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

// The returned flag is kept beside the values, since a failed read and a file that sets nothing
// can both leave zeros.
struct Read {
  bool read;
  TimingValues values;
};

Read read_file(const std::string& bytes) {
  // Must live until the read is done, as its destructor removes the file.
  const TempDir dir;
  Read r{false, {}};
  r.read = read_settings_file(dir.file("initsrt.txt", bytes), r.values);
  return r;
}

TEST(SettingsFileEncoding, EveryNotepadEncodingReadsTheSame) {
  const struct {
    const char* name;
    std::string utf8;
    std::u16string units;  // the same text
    // 0.0 where the text has no such key, the default of TimingValues.
    double len_sec, iv;
  } rows[] = {
      {"crlf", "length=2.33\r\ninterval=0.55\r\n", u"length=2.33\r\ninterval=0.55\r\n", 2.33, 0.55},
      {"lf, no final line end", "interval=1\nlength=3", u"interval=1\nlength=3", 3.0, 1.0},
      // U+0D15 U+4E0A hold the bytes 0x0D 0x0A in a row in little-endian order.
      {"a line of other letters first", "# \xE0\xB4\x95\xE4\xB8\x8A\r\nlength=4\r\n",
       u"# \u0D15\u4E0A\r\nlength=4\r\n", 4.0, 0.0},
      {"a line longer than a block", "#" + std::string(9000, 'x') + "\nlength=5\n",
       u"#" + std::u16string(9000, u'x') + u"\nlength=5\n", 5.0, 0.0},
      {"decimal commas", "length=2,5\ninterval=0,25\n", u"length=2,5\ninterval=0,25\n", 2.5, 0.25},
      {"mark alone", "", u"", 0.0, 0.0},
  };
  for (const auto& r : rows) {
    // For the row with empty text, the first entry is an empty file and the others hold nothing
    // but their mark.
    const std::string encodings[][2] = {
        {"UTF-8", r.utf8},
        {"UTF-8 with a mark", std::string(kUtf8Mark).append(r.utf8)},
        {"UTF-16 LE", utf16(r.units, false)},
        {"UTF-16 BE", utf16(r.units, true)}};
    for (const auto& [encoding, bytes] : encodings) {
      const Read got = read_file(bytes);
      // A failed check does not stop the loops, so the message names the row and the encoding.
      EXPECT_TRUE(got.read) << r.name << " in " << encoding;
      EXPECT_DOUBLE_EQ(r.len_sec, got.values.len_sec) << r.name << " in " << encoding;
      EXPECT_DOUBLE_EQ(r.iv, got.values.iv) << r.name << " in " << encoding;
    }
  }
}

}  // namespace
