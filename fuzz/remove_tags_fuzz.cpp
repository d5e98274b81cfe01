// remove_tags on any bytes: never longer, never a line end lost, no closed tag
// left, the same applied twice as once, the same in place and line by line,
// and the same as the rule applied plainly to each line.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "tag_remover.h"

namespace {

std::string strip(std::string_view text) {
  std::vector<char> out(text.size());
  return {out.data(), remove_tags(text, out.data())};
}

// No '<' with a '>' after it on its line.
bool holds_no_tag(std::string_view text) {
  for (const std::string& line : split_lines(text)) {
    const std::size_t open = line.find('<');
    if (open != std::string::npos && line.find('>', open) != std::string::npos) return false;
  }
  return true;
}

std::size_t line_ends(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string once = strip(input);
  FUZZ_CHECK(once.size() <= input.size());
  FUZZ_CHECK(line_ends(once) == line_ends(input));
  FUZZ_CHECK(input.empty() || input.back() != '\n' || once.back() == '\n');
  FUZZ_CHECK(holds_no_tag(once));
  FUZZ_CHECK(strip(once) == once);

  std::string in_place(input);
  in_place.resize(remove_tags(in_place, in_place.data()));
  FUZZ_CHECK(in_place == once);

  std::string by_line;
  std::string plainly;
  for (const std::string& line : split_lines(input)) {
    by_line += strip(line);
    plainly += strip_tags_plainly(line);
  }
  FUZZ_CHECK(by_line == once);
  FUZZ_CHECK(plainly == once);
  return 0;
}
