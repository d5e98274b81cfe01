// The reader hands out the input unchanged: next() cut after each '\n' and
// nowhere else, next_lines() in runs of whole lines.
#include <string>

#include "fuzz_support.h"

namespace {

// A piece that only the last may leave without a final '\n'; next() pieces
// hold no other '\n'.
bool well_cut(std::string_view piece, bool one_line) {
  if (piece.empty()) return false;
  const std::size_t nl = one_line ? piece.find('\n') : piece.rfind('\n');
  return nl == std::string_view::npos || nl == piece.size() - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in = split_input(data, size);
  // The next byte picks the call: even next(), odd next_lines().
  const bool one_line = in.bytes.empty() || (in.bytes[0] & 1) == 0;
  if (!in.bytes.empty()) in.bytes.remove_prefix(1);
  const int fd = memory_file(in.bytes);
  LineReader reader(fd, in.block_size);
  std::string joined;
  bool unended = false;
  for (;;) {
    std::string_view piece;
    std::span<char> lines;
    const bool got = one_line ? reader.next(piece) : reader.next_lines(lines);
    if (!got) break;
    if (!one_line) piece = {lines.data(), lines.size()};
    FUZZ_CHECK(!unended);
    FUZZ_CHECK(well_cut(piece, one_line));
    unended = piece.back() != '\n';
    joined.append(piece);
  }
  std::string_view line;
  FUZZ_CHECK(!reader.next(line));
  FUZZ_CHECK(reader.error() == 0);
  FUZZ_CHECK(joined == in.bytes);
  FUZZ_CHECK(platform::close_file(fd));
  return 0;
}
