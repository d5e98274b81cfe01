// cuenodeco's body writes each line of the file with its markup removed, and
// nothing else, whatever the file and however the reads fall.
#include <string>

#include "fuzz_support.h"
#include "tag_stripped_copy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzInput in = split_input(data, size);
  std::string want;
  for (const std::string& line : split_lines(in.bytes)) want += strip_tags_plainly(line);
  FUZZ_CHECK(want == run_in_memory(in, cuenodeco_body));
  return 0;
}
