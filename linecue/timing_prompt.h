// Asks at the console for the timing values the settings file left out, and
// waits for the user to confirm them.
#pragma once

// A value equal to 0.0 counts as not given and is asked for. False, after
// saying why, when a value is no finite number or the first cue would end at a
// time that no time code can show.
bool settle_timing_values(double& len_sec, double& iv);
