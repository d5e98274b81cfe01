// The settings file reader gives what a plain byte-by-byte reading of the
// same file gives.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "settings_file.h"

namespace {

// For each line that does not start with a line end: skip "=" bytes, take the
// key up to the next "=", skip "=" bytes, take the value up to the next "="
// (the line end stays in whichever reaches it); a value is read as atof reads it.
void read_settings_slowly(std::string_view bytes, double& len_sec, double& iv) {
  for (const std::string& line : split_lines(bytes)) {
    if (line[0] == '\n' || line[0] == '\r') continue;
    std::size_t i = 0;
    std::string key;
    std::string value;
    while (i < line.size() && line[i] == '=') ++i;
    while (i < line.size() && line[i] != '=') key += line[i++];
    while (i < line.size() && line[i] == '=') ++i;
    while (i < line.size() && line[i] != '=') value += line[i++];
    if (key == "length") len_sec = std::strtod(value.c_str(), nullptr);
    if (key == "interval") iv = std::strtod(value.c_str(), nullptr);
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
