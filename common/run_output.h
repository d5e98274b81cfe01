// The run's output file, from its opening to the end of the run, and what a
// failure or an interrupt does to it at each moment: an output this run created,
// or one whose conversion has started, is removed, or emptied where it cannot
// be removed; an existing output not yet emptied stays as it was; a finished
// one stays. While a run holds its output no other run of the tools opens it.
#pragma once

#include <string>

#include "platform.h"

namespace run_output {

enum class Opened { ok, failed, is_input, in_use };

// Opens the output, unless it is the open input or another run holds it, and
// from then on cleans it up if the run is interrupted. shown_name is the name
// as the console shows it. failed leaves errno set; on every result but ok the
// output is closed again and nothing is removed.
Opened open(const platform::Path& path, const std::string& shown_name, int input);

// The open output's descriptor, the run's to write to, not to close.
int fd();

// Empties an existing output: the conversion starts replacing it. False with
// errno set.
bool start();

// Closes the output, written whole: from then on nothing removes it. False
// with errno set, the output still the run's to discard.
bool finish();

// Removes, or else empties, what this run created or started to replace, and
// closes the output: the run has failed.
void discard();

}  // namespace run_output
