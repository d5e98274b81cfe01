#include "run_output.h"

#include <cerrno>

namespace run_output {
namespace {

// What an interrupt finds of it is changed only while interrupts wait.
platform::Output output;

// Until the output is committed, the new file is the run's to remove; after,
// nothing is left to do.
void clean_up() { platform::discard_output(output); }

}  // namespace

Opened open(const platform::Folder& folder, const platform::Path& name, int input) {
  platform::handle_interrupts(clean_up);
  if (!platform::find_output(folder, name, output)) return Opened::kFailed;
  // The new file would replace the input before a byte of it is read.
  if (platform::output_is(output, input)) return Opened::kIsInput;
  return platform::create_output(output) ? Opened::kOk : Opened::kFailed;
}

int fd() { return output.fd; }

// An interrupt waits while the whole file takes its name, so that it finds the
// name as it was or the new file in place, never a step between.
bool finish() {
  platform::hold_interrupts();
  const bool done = platform::commit_output(output);
  const int err = errno;
  if (!done) platform::discard_output(output);
  platform::release_interrupts();
  errno = err;
  return done;
}

void discard() {
  platform::hold_interrupts();
  platform::discard_output(output);
  platform::release_interrupts();
}

}  // namespace run_output
