// Taken as a buffer of lines, the input's every line with an arrow is judged
// at its first arrow as a timing line exactly where the C runtime's sscanf
// with "%19s --> %19s" reads one, with a NUL byte taken as an ordinary byte of
// a word, and then with the start of its line; a line without an arrow is
// never one.
#include "fuzz_support.h"
#include "timing_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view buffer(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0; start < buffer.size();) {
    const std::size_t nl = buffer.find('\n', start);
    const std::size_t stop = nl == std::string_view::npos ? buffer.size() : nl + 1;
    const std::string_view line = buffer.substr(start, stop - start);
    const std::size_t arrow = line.find("-->");
    const bool timing = sscanf_reads_timing_line(line);
    if (arrow == std::string_view::npos) {
      FUZZ_CHECK(!timing);
    } else {
      const char* found =
          timing_line_start(buffer.data(), line.data() + arrow, line.data() + line.size());
      FUZZ_CHECK(found == (timing ? line.data() : nullptr));
    }
    start = stop;
  }
  return 0;
}
