#include "text_extraction.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "byte_words.h"
#include "line_start.h"
#include "tag_remover.h"
#include "timing_line.h"

namespace {

// The first '\n' in [p, end), or null. Eight bytes at a time at first: after
// an arrow there is usually a time and the line end.
const char* find_newline(const char* p, const char* end) {
  for (int i = 0; i < 3 && end - p >= 8; ++i, p += 8) {
    const std::uint64_t newlines = byte_words::equal_to(byte_words::load(p), '\n');
    if (newlines != 0) return p + byte_words::first_marked(newlines);
  }
  return static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
}

// The first timing line in [from, end), or an empty view. Every timing line
// holds "-->", and '-' is rarer in subtitle text than the '>' that ends every
// tag, so only lines with an arrow are looked at.
std::string_view find_timing_line(const char* begin, const char* from, const char* end) {
  while (const auto* dash = static_cast<const char*>(
             std::memchr(from, '-', static_cast<std::size_t>(end - from)))) {
    from = dash + 1;
    if (end - dash < 3 || dash[1] != '-' || dash[2] != '>') continue;
    const char* nl = find_newline(dash + 2, end);
    const char* stop = nl == nullptr ? end : nl + 1;
    if (const char* start = timing_line_start(begin, dash, stop))
      return {start, static_cast<std::size_t>(stop - start)};
    from = stop;
  }
  return {};
}

void write_stripped(OutputFile& fout, std::span<char> text) {
  fout.write({text.data(), remove_tags({text.data(), text.size()}, text.data())});
}

}  // namespace

void cueflat_body(LineReader& fin, OutputFile& fout) {
  // A line is written when neither it nor the line after it is a timing line:
  // every timing line goes with the line before it, the cue number, and no cue
  // numbers need parsing. The lines to write are gathered at the front of the
  // buffer and stripped there in one go. The last line of each buffer waits in
  // line1 until the next buffer shows whether a timing line follows it; the
  // last line of the input is written whatever it is.
  std::vector<char> line1;
  bool line1_timing = true;  // nothing before the first line is written
  std::span<char> lines;
  while (fout.ok() && fin.next_lines(lines)) {
    char* const begin = lines.data();
    const char* const end = begin + lines.size();
    const char* const last_line = line_start(begin, end - 1);
    char* gathered = begin;
    auto gather = [&gathered](const char* from, const char* to) {
      if (gathered != from) std::memmove(gathered, from, static_cast<std::size_t>(to - from));
      gathered += to - from;
    };
    bool line1_waits = true;
    const char* kept = begin;  // start of the lines not yet gathered or dropped
    for (std::string_view timing = find_timing_line(begin, begin, end); !timing.empty();
         timing = find_timing_line(begin, kept, end)) {
      if (timing.data() != begin) {
        if (line1_waits && !line1_timing) write_stripped(fout, line1);
        const char* before = line_start(begin, timing.data() - 1);
        if (before > kept) gather(kept, before);
      }
      line1_waits = false;  // written, or dropped for coming just before a timing line
      kept = timing.data() + timing.size();
    }
    if (line1_waits && !line1_timing) write_stripped(fout, line1);
    if (last_line > kept) gather(kept, last_line);
    line1_timing = kept == end;
    line1.assign(last_line, end);
    write_stripped(fout, {begin, gathered});
  }
  write_stripped(fout, line1);
}
