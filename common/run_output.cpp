#include "run_output.h"

#include <cerrno>
#include <csignal>

namespace run_output {
namespace {

// Changed only while interrupts wait, so that the handler sees a whole state.
platform::Output output;
volatile std::sig_atomic_t started = 0;
volatile std::sig_atomic_t ended = 0;  // finished or discarded: nothing more to do

bool removable() { return ended == 0 && (output.created || started != 0); }

void on_interrupt() {
  if (removable()) platform::discard_output(output);
}

// Runs a change of the state while interrupts wait; its result and errno.
template <class Change>
bool while_held(Change change) {
  platform::hold_interrupts();
  const bool done = change();
  const int err = errno;
  platform::release_interrupts();
  errno = err;
  return done;
}

}  // namespace

int open(const platform::Path& path) {
  platform::handle_interrupts(on_interrupt);
  return platform::open_output(path, output);
}

bool start() {
  return while_held([] {
    if (!platform::empty_output(output.fd)) return false;
    started = 1;
    return true;
  });
}

bool finish() {
  return while_held([] {
    const bool closed = platform::close_file(output.fd);
    output.fd = -1;
    if (closed) ended = 1;
    return closed;
  });
}

void discard() {
  platform::hold_interrupts();
  if (removable()) platform::discard_output(output);
  if (output.fd >= 0) (void)platform::close_file(output.fd);
  output.fd = -1;
  ended = 1;
  platform::release_interrupts();
}

}  // namespace run_output
