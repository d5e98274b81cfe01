// Windows-only parts of the platform layer that its tests reach too.
#pragma once

#include "platform.h"

namespace platform {

// The form in which Windows opens the path whatever its length: the path itself
// while its full form fits in MAX_PATH, else that full form as a \\?\ path.
Path extended_length_path(const Path& path);

// Whether a console control event ends the run: those that would end the
// process, so that the output is cleaned up first.
bool console_event_ends_run(unsigned long event);

}  // namespace platform
