// linecue's rhythm, from the settings file or the prompts: each cue lasts
// len_sec seconds, and the next one starts iv seconds after it ends.
#pragma once

struct TimingValues {
  double len_sec = 0.0;  // 0.0: not given, to be asked for
  double iv = 0.0;       // likewise
};
