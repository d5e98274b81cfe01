#include "run_output.h"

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
  if (!platform::find_output(folder, name, output)) return Opened::failed;
  // The new file would replace the input before a byte of it is read.
  if (platform::output_is(output, input)) return Opened::is_input;
  return platform::create_output(output) ? Opened::ok : Opened::failed;
}

int fd() { return output.fd; }

bool finish() { return platform::commit_output(output); }

void discard() {
  platform::hold_interrupts();
  platform::discard_output(output);
  platform::release_interrupts();
}

}  // namespace run_output
