// linecue's console: asking for the timing values the settings file left out,
// the confirmation, and the refusal of cue times that no time code can show.
#pragma once

#include "timing_values.h"

// A value equal to 0.0 counts as not given and is asked for. False, after
// saying why, when standard input ends before a value asked for, a value is no
// finite number, the first cue would end at a time that no time code can
// show, or the second would start before 0 (length and interval adding up to
// less than 0), whatever the input holds.
bool settle_timing_values(TimingValues& values);

// Says that cue number id cannot be written.
void report_unwritable_cue(long long id);
