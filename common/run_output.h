// The run's output, from its opening to the end of the run. The conversion is
// written to a new file beside the output, which takes the output's name only
// once it is whole: whatever ends the run before, an interrupt too, the name
// holds what it held, and the new file goes.
#pragma once

#include "platform.h"

namespace run_output {

enum class Opened { ok, failed, is_input };

// Finds what the output's name in the folder leads to and, unless that is the
// open input, makes the new file that the conversion is written to. failed
// leaves errno set; on every result but ok nothing is made.
Opened open(const platform::Folder& folder, const platform::Path& name, int input);

// The descriptor the run writes to, not to close.
int fd();

// Puts the whole output under its name. False with errno set, the new file
// gone and the name as it was.
bool finish();

// Removes the new file: the run has failed.
void discard();

}  // namespace run_output
