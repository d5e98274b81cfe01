// The reader hands out the input unchanged, cut after each '\n' and nowhere else.
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzInput in = split_input(data, size);
  const int fd = memory_file(in.bytes);
  LineReader reader(fd, in.block_size);
  std::string joined;
  bool had_unended_line = false;
  std::string_view line;
  while (reader.next(line)) {
    FUZZ_CHECK(!had_unended_line);
    FUZZ_CHECK(!line.empty());
    const std::size_t nl = line.find('\n');
    FUZZ_CHECK(nl == std::string_view::npos || nl == line.size() - 1);
    had_unended_line = nl == std::string_view::npos;
    joined.append(line);
  }
  FUZZ_CHECK(!reader.next(line));
  FUZZ_CHECK(reader.error() == 0);
  FUZZ_CHECK(joined == in.bytes);
  FUZZ_CHECK(platform::close_file(fd));
  return 0;
}
