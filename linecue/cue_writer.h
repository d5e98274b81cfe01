// linecue's output: one SubRip cue per non-blank input line, at a fixed rhythm.
#pragma once

#include <cstddef>

#include "line_reader.h"
#include "output_file.h"
#include "timing_values.h"

// Splits a time that cue_time_fits() into the fields of a SubRip time code,
// each in range, as the time code's rule splits it step by step: hours, then
// minutes and seconds of what is left, the milliseconds truncated after
// lifting values such as 0.20999999999999996 by 1e-15 so that they show 210.
// The whole seconds are split as integers, only the milliseconds taken from
// the fraction.
void convet_time_to_srt(double total_seconds, long long& hours, long long& minutes,
                        long long& seconds, long long& sec3);

// From 0 up to 2^57 s, where the split is still exact: no time code shows a
// time below 0.
bool cue_time_fits(double seconds);

// Longest timing line that format_timing_line() can produce.
inline constexpr std::size_t kTimingLineMax = 128;

// "HH:MM:SS,mmm --> HH:MM:SS,mmm\n" for two times that cue_time_fits(), exactly
// as printf with %02lld and %03lld fields would write it; returns its length.
std::size_t format_timing_line(double start, double end, char* out);

// Writes every non-blank line of fin as a cue lasting len_sec, each starting iv
// after the previous one ends. The number of the first cue whose start or end
// does not fit (written no more), or 0 when every line became a cue.
long long write_cues(LineReader& fin, OutputFile& fout, TimingValues values);
