// cueflat's body writes what the held-back-line rule, applied plainly line by
// line, writes, whatever the file and however the reads fall.
#include "fuzz_support.h"
#include "text_extraction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzInput in = split_input(data, size);
  FUZZ_CHECK(flatten_plainly(in.bytes) == run_in_memory(in, cueflat_body));
  return 0;
}
