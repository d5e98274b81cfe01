// The run's output file, from its opening to the end of the run, and what a
// failure or an interrupt does to it at each moment: an output this run created,
// or one whose conversion has started, is removed; an existing output not yet
// emptied stays as it was; a finished one stays.
#pragma once

#include "platform.h"

namespace run_output {

// Opens the output and from then on cleans it up if the run is interrupted.
// The descriptor, or -1 with errno set.
int open(const platform::Path& path);

// Empties an existing output: the conversion starts replacing it. False with
// errno set.
bool start();

// Closes the output, written whole: from then on nothing removes it. False
// with errno set.
bool finish();

// Removes what this run created or started to replace, as far as the file
// system lets it, and closes the output: the run has failed.
void discard();

}  // namespace run_output
