// write_cues's output, read back as cues, against the input it was made from:
// the cues are numbered from 1 and each is its number, a timing line, one line
// of text and an empty line; each text is the start of an input line, up to
// its first CR or LF, and not empty; every input line without a cue starts with
// a line end; the times are the running sums of the length and the interval,
// written as printf writes their fields, and every one of 0 or more has its
// fields in range. The run stops only before a cue whose start or end cannot
// be written.
#include <cstring>
#include <string>
#include <vector>

#include "cue_writer.h"
#include "fuzz_support.h"
#include "time_fields.h"

namespace {

// After the block-size byte: a mode byte and two 8-byte fields. Mode bit 0
// takes the fields as raw doubles (NaN, infinities, huge values); otherwise
// as signed milliseconds, the values users type.
TimingValues take_timing(FuzzInput& in) {
  TimingValues t{.len_sec = 1.0, .iv = 0.5};
  if (in.bytes.size() < 17) return t;
  const char* p = in.bytes.data();
  if ((p[0] & 1) != 0) {
    std::memcpy(&t.len_sec, p + 1, 8);
    std::memcpy(&t.iv, p + 9, 8);
  } else {
    std::int32_t len_ms = 0;
    std::int32_t iv_ms = 0;
    std::memcpy(&len_ms, p + 1, 4);
    std::memcpy(&iv_ms, p + 9, 4);
    t = {len_ms / 1000.0, iv_ms / 1000.0};
  }
  in.bytes.remove_prefix(17);
  return t;
}

struct Cue {
  std::string number, timing, text;  // the timing line with its '\n', the others without
};

// The cues of a written file; false when it is not a run of cues.
bool read_cues(std::string_view srt, std::vector<Cue>& cues) {
  const std::vector<std::string> lines = split_lines(srt);
  if (lines.size() % 4 != 0) return false;
  for (std::size_t i = 0; i < lines.size(); i += 4) {
    for (std::size_t j = i; j < i + 4; ++j) {
      if (lines[j].back() != '\n') return false;
    }
    if (lines[i + 3] != "\n") return false;
    cues.push_back({lines[i].substr(0, lines[i].size() - 1), lines[i + 1],
                    lines[i + 2].substr(0, lines[i + 2].size() - 1)});
  }
  return true;
}

bool starts_with_line_end(std::string_view line) { return line[0] == '\r' || line[0] == '\n'; }

// Whether the cue's text is the start of the line up to a CR, an LF or its end.
bool text_of(const std::string& text, std::string_view line) {
  if (text.empty() || text.find('\r') != std::string::npos) return false;
  if (line.substr(0, text.size()) != text) return false;
  return line.size() == text.size() || line[text.size()] == '\r' || line[text.size()] == '\n';
}

// The timing line of a cue from start to end, checked as the cue is read back.
void check_times(const Cue& cue, double start, double end) {
  FUZZ_CHECK(cue_time_fits(start) && cue_time_fits(end));
  if (start >= 0.0) FUZZ_CHECK(time_fields_fault(start).empty());
  if (end >= 0.0) FUZZ_CHECK(time_fields_fault(end).empty());
  FUZZ_CHECK(cue.timing.size() <= kTimingLineMax);
  FUZZ_CHECK(cue.timing == printf_timing_line(start, end));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in = split_input(data, size);
  const TimingValues t = take_timing(in);
  bool wrote_all = false;
  const std::string output = run_in_memory(in, [t, &wrote_all](LineReader& fin, OutputFile& fout) {
    wrote_all = write_cues(fin, fout, t) == 0;
  });
  std::vector<Cue> cues;
  FUZZ_CHECK(read_cues(output, cues));
  std::size_t k = 0;  // the cues matched so far
  double start = 0.0;
  bool stopped = false;
  for (const std::string& line : split_lines(in.bytes)) {
    if (k < cues.size() && text_of(cues[k].text, line)) {
      const Cue& cue = cues[k];
      const double end = t.len_sec + start;
      FUZZ_CHECK(cue.number == std::to_string(k + 1));
      check_times(cue, start, end);
      start = t.iv + end;
      ++k;
      continue;
    }
    if (starts_with_line_end(line)) continue;
    // A line that makes a cue but has none: the run stopped before it, as
    // its start or its end cannot be written.
    FUZZ_CHECK(k == cues.size() && !wrote_all);
    FUZZ_CHECK(!cue_time_fits(start) || !cue_time_fits(t.len_sec + start));
    stopped = true;
    break;
  }
  FUZZ_CHECK(k == cues.size());
  FUZZ_CHECK(stopped == !wrote_all);
  return 0;
}
