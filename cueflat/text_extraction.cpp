#include "text_extraction.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "tag_remover.h"
#include "timing_line.h"

namespace {

// Writes text with its markup removed.
class StrippedWriter {
 public:
  explicit StrippedWriter(OutputFile& fout) : fout_(fout) {}
  void write(std::string_view text) {
    if (result_.size() < text.size()) result_.resize(text.size());
    fout_.write(std::string_view(result_.data(), remove_tags(text, result_.data())));
  }

 private:
  OutputFile& fout_;
  std::vector<char> result_;
};

// The start of the line that holds p, within lines that start at begin.
const char* line_start(const char* begin, const char* p) {
  while (p != begin && p[-1] != '\n') --p;
  return p;
}

// The first timing line in [from, end), or an empty view. Every timing line
// holds "-->", and '>' is rare in subtitle text, so only lines with an arrow
// are looked at.
std::string_view find_timing_line(const char* begin, const char* from, const char* end) {
  while (const auto* gt = static_cast<const char*>(
             std::memchr(from, '>', static_cast<std::size_t>(end - from)))) {
    from = gt + 1;
    if (gt - begin < 2 || gt[-1] != '-' || gt[-2] != '-') continue;
    const char* start = line_start(begin, gt);
    const auto* nl =
        static_cast<const char*>(std::memchr(gt, '\n', static_cast<std::size_t>(end - gt)));
    const char* stop = nl == nullptr ? end : nl + 1;
    const std::string_view line(start, static_cast<std::size_t>(stop - start));
    if (is_timing_line(line)) return line;
    from = stop;
  }
  return {};
}

}  // namespace

bool cueflat_body(LineReader& fin, OutputFile& fout) {
  // A line is written when neither it nor the line after it is a timing line:
  // every timing line goes with the line before it, the cue number, and no cue
  // numbers need parsing. The last line of each buffer waits in line1 until
  // the next buffer shows whether a timing line follows it; the last line of
  // the input is written whatever it is.
  std::vector<char> line1;
  bool line1_timing = true;  // nothing before the first line is written
  StrippedWriter out(fout);
  std::string_view lines;
  while (fout.ok() && fin.next_lines(lines)) {
    const char* const begin = lines.data();
    const char* const end = begin + lines.size();
    const char* const last = line_start(begin, end - 1);
    bool line1_waits = true;
    const char* kept = begin;  // start of the lines not yet written or dropped
    for (std::string_view timing = find_timing_line(begin, begin, end); !timing.empty();
         timing = find_timing_line(begin, kept, end)) {
      if (timing.data() != begin) {
        if (line1_waits && !line1_timing) out.write({line1.data(), line1.size()});
        const char* before = line_start(begin, timing.data() - 1);
        if (before > kept) out.write({kept, static_cast<std::size_t>(before - kept)});
      }
      line1_waits = false;  // written, or dropped for coming just before a timing line
      kept = timing.data() + timing.size();
    }
    if (line1_waits && !line1_timing) out.write({line1.data(), line1.size()});
    if (last > kept) out.write({kept, static_cast<std::size_t>(last - kept)});
    line1_timing = kept == end;
    line1.assign(last, end);
  }
  out.write({line1.data(), line1.size()});
  return true;
}
