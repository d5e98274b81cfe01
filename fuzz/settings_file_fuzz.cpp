// The settings file reader gives what a plain byte-by-byte reading of the
// same file's text gives, whatever its encoding and decimal separator.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "settings_file.h"

namespace {

// The file's text with its mark taken off; in UTF-16 each unit beyond ASCII
// becomes the byte 0x80: keys and values are ASCII, so no other byte counts.
std::string text_slowly(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  const bool le = bytes.starts_with("\xFF\xFE");
  if (!le && !bytes.starts_with("\xFE\xFF")) return std::string(bytes);
  std::string text;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    const unsigned unit = le ? b << 8 | a : a << 8 | b;
    text += unit < 0x80 ? static_cast<char>(unit) : '\x80';
  }
  return text;
}

// atof's reading with '.' as the separator or with ',': whichever reads the
// longer number (the test runs in the C locale).
double number_slowly(const std::string& value) {
  std::string comma = value;
  std::transform(value.begin(), value.end(), comma.begin(), [](char c) {
    return c == ',' ? '.' : c == '.' ? ',' : c;
  });
  char* point_end = nullptr;
  char* comma_end = nullptr;
  const double point = std::strtod(value.c_str(), &point_end);
  const double with_comma = std::strtod(comma.c_str(), &comma_end);
  return comma_end - comma.c_str() > point_end - value.c_str() ? with_comma : point;
}

// For each line that does not start with a line end: skip "=" bytes, take the
// key up to the next "=", skip "=" bytes, take the value up to the next "="
// (the line end stays in whichever reaches it); a value is read as atof reads it.
void read_settings_slowly(std::string_view bytes, double& len_sec, double& iv) {
  for (const std::string& line : split_lines(text_slowly(bytes))) {
    if (line[0] == '\n' || line[0] == '\r') continue;
    std::size_t i = 0;
    std::string key;
    std::string value;
    while (i < line.size() && line[i] == '=') ++i;
    while (i < line.size() && line[i] != '=') key += line[i++];
    while (i < line.size() && line[i] == '=') ++i;
    while (i < line.size() && line[i] != '=') value += line[i++];
    if (key == "length") len_sec = number_slowly(value);
    if (key == "interval") iv = number_slowly(value);
  }
}

// Bit for bit, so that a NaN read from the file matches itself and -0 is not 0.
std::uint64_t bits(double d) {
  std::uint64_t u = 0;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const int fd = memory_file(bytes);
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  double len_sec = 0.0;
  double iv = 0.0;
  FUZZ_CHECK(read_settings_file(path, len_sec, iv));
  double want_len_sec = 0.0;
  double want_iv = 0.0;
  read_settings_slowly(bytes, want_len_sec, want_iv);
  FUZZ_CHECK(bits(want_len_sec) == bits(len_sec));
  FUZZ_CHECK(bits(want_iv) == bits(iv));
  FUZZ_CHECK(platform::close_file(fd));
  return 0;
}
