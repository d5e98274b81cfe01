// is_timing_line says what the C runtime's sscanf with "%19s --> %19s" says,
// with a NUL byte taken as an ordinary byte of a word, and says the same when
// given the line's first arrow.
#include "fuzz_support.h"
#include "timing_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const bool timing = is_timing_line(line);
  FUZZ_CHECK(timing == sscanf_reads_timing_line(line));
  const std::size_t arrow = line.find("-->");
  if (arrow != std::string_view::npos) FUZZ_CHECK(is_timing_line(line, arrow) == timing);
  return 0;
}
