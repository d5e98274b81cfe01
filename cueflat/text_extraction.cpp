#include "text_extraction.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "tag_remover.h"
#include "timing_line.h"

bool cueflat_body(LineReader& fin, OutputFile& fout) {
  // The previous line, markup already removed, waits in line1 until the next
  // line shows whether it was a cue number. No cue numbers are parsed.
  std::vector<char> line1;
  std::size_t line1_size = 0;
  // Lines since the last timing line, counted only as far as the rule needs.
  int times = 0;
  std::string_view line;
  while (fout.ok() && fin.next(line)) {
    times = is_timing_line(line) ? 0 : std::min(times + 1, 2);
    if (times > 1) fout.write(std::string_view(line1.data(), line1_size));
    if (line1.size() < line.size()) line1.resize(line.size());
    line1_size = remove_tags(line, line1.data());
  }
  fout.write(std::string_view(line1.data(), line1_size));
  return true;
}
