// is_timing_line says what the C runtime's sscanf with "%19s --> %19s" says,
// with a NUL byte taken as an ordinary byte of a word, and says the same when
// given the line's first arrow. Taken as a buffer of lines, the input's every
// arrow is judged by the shortcut for the usual shape as a timing line only
// where the scan reads one, and then with the start of its line.
#include "fuzz_support.h"
#include "timing_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const bool timing = is_timing_line(line);
  FUZZ_CHECK(timing == sscanf_reads_timing_line(line));
  const std::size_t arrow = line.find("-->");
  if (arrow != std::string_view::npos) FUZZ_CHECK(is_timing_line(line, arrow) == timing);
  const std::string_view buffer = line;
  for (std::size_t at = buffer.find("-->"); at != std::string_view::npos;
       at = buffer.find("-->", at + 1)) {
    const std::size_t nl_before = buffer.rfind('\n', at);
    const std::size_t start = nl_before == std::string_view::npos ? 0 : nl_before + 1;
    const char* usual =
        usual_timing_line_start(buffer.data(), buffer.data() + at, buffer.data() + buffer.size());
    if (usual == nullptr) continue;
    FUZZ_CHECK(usual == buffer.data() + start);
    const std::size_t nl = buffer.find('\n', at);
    const std::size_t stop = nl == std::string_view::npos ? buffer.size() : nl + 1;
    FUZZ_CHECK(sscanf_reads_timing_line(buffer.substr(start, stop - start)));
  }
  return 0;
}
