// write_cues makes one cue per non-blank line, numbered from 1, with the
// running sums as times and the timing line printf would write, and stops
// before the first time that cannot be written. Every time of 0 or more that
// it writes has fields in range that add up to the time's whole seconds.
#include <cstring>
#include <string>

#include "cue_writer.h"
#include "fuzz_support.h"
#include "printf_timing_line.h"

namespace {

struct Timing {
  double len_sec, iv;
};

// After the block-size byte: a mode byte and two 8-byte fields. Mode bit 0
// takes the fields as raw doubles (NaN, infinities, huge values); otherwise
// as signed milliseconds, the values users type.
Timing take_timing(FuzzInput& in) {
  Timing t{1.0, 0.5};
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

// Minutes and seconds below 60, milliseconds below 1000, and hours, minutes
// and seconds adding up to the whole seconds of t, or to the next one when the
// lift of the milliseconds carried into the seconds.
void check_fields(double t) {
  if (t < 0.0) return;
  long long h = 0;
  long long m = 0;
  long long s = 0;
  long long ms = 0;
  convet_time_to_srt(t, h, m, s, ms);
  FUZZ_CHECK(0 <= m && m < 60 && 0 <= s && s < 60 && 0 <= ms && ms < 1000);
  const auto whole = static_cast<unsigned long long>(t);
  const auto shown = static_cast<unsigned long long>(h * 3600 + m * 60 + s);
  FUZZ_CHECK(shown == whole || (shown == whole + 1 && ms == 0));
}

// The cues written plainly, and whether every one of them could be written.
BodyRun cues_slowly(std::string_view bytes, Timing t) {
  BodyRun want{true, ""};
  long long id = 0;
  double start = 0.0;
  for (const std::string& line : split_lines(bytes)) {
    if (line[0] == '\n' || line[0] == '\r') continue;
    const double end = t.len_sec + start;
    if (!cue_time_fits(start) || !cue_time_fits(end)) {
      want.result = false;
      break;
    }
    check_fields(start);
    check_fields(end);
    const std::string timing = printf_timing_line(start, end);
    FUZZ_CHECK(!timing.empty() && timing.size() <= kTimingLineMax);
    want.output +=
        std::to_string(++id) + "\n" + timing + line.substr(0, line.find_first_of("\r\n")) + "\n\n";
    start = t.iv + end;
  }
  return want;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in = split_input(data, size);
  const Timing t = take_timing(in);
  const BodyRun run = run_in_memory(in, [t](LineReader& fin, OutputFile& fout) {
    return write_cues(fin, fout, t.len_sec, t.iv) == 0;
  });
  const BodyRun want = cues_slowly(in.bytes, t);
  FUZZ_CHECK(want.result == run.result);
  FUZZ_CHECK(want.output == run.output);
  return 0;
}
