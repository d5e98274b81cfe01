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

// Sets errno from the thread's last system error as the C runtime maps it, but
// a full disk by either of its codes; returns false.
bool failed_with_system_error();

// The errno of an output that another program holds open, which the system
// reports only as "access denied". The runtime maps no system error to it.
inline constexpr int kHeldByAnotherProgram = EBUSY;

// Whether the console handler is cleaning up: the process ends right after.
bool interrupt_under_way();

}  // namespace platform
