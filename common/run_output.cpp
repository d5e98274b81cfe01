#include "run_output.h"

#include <cerrno>
#include <csignal>

namespace run_output {
namespace {

// Changed only while interrupts wait, so that the handler sees a whole state.
platform::Output output;
volatile std::sig_atomic_t owned = 0;  // locked and still named: this run's to clean up
volatile std::sig_atomic_t started = 0;
volatile std::sig_atomic_t ended = 0;  // finished or discarded: nothing more to do
// Made when the output opens, so that an interrupt only writes it.
std::string unremovable;

// An output whose conversion started goes, or at least loses its bytes; one
// this run only created holds none, and may stay where it cannot go.
void clean_up() {
  if (owned == 0 || ended != 0) return;
  if (started != 0) {
    if (!platform::remove_output(output) && !platform::empty_output(output.fd)) {
      platform::print_error_now(unremovable);
    }
  } else if (output.created) {
    (void)platform::remove_output(output);
  }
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

// Closes an output that is not this run's, keeping errno.
void let_go() {
  const int err = errno;
  (void)platform::close_file(output.fd);
  output.fd = -1;
  errno = err;
}

// A name that another run may remove and make again at any moment is tried a
// few times; past that the other run is taken to be at work on it.
constexpr int kOpenAttempts = 16;

}  // namespace

Opened open(const platform::Path& path, const std::string& shown_name, int input) {
  unremovable = "Error: the incomplete output could not be removed: " + shown_name +
                (platform::kCrlfLineEnds ? "\r\n" : "\n");
  platform::handle_interrupts(clean_up);
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (platform::open_output(path, output) < 0) return Opened::failed;
    // Locking the input's file for writing would find the input's own lock.
    if (platform::same_file(output.fd, input)) {
      let_go();
      return Opened::is_input;
    }
    if (platform::lock_for_writing(output.fd) == platform::Lock::in_use) {
      let_go();
      return Opened::in_use;
    }
    // The run that held the lock before may have removed the name since this
    // run opened it: the file would then be converted with no name to show.
    if (platform::still_named(path, output.fd)) {
      while_held([] {
        owned = 1;
        return true;
      });
      return Opened::ok;
    }
    let_go();
  }
  return Opened::in_use;
}

int fd() { return output.fd; }

bool start() {
  return while_held([] {
    if (!platform::empty_output(output.fd)) return false;
    started = 1;
    return true;
  });
}

// The lock and the handle stay with the run through a duplicate until the close
// has succeeded, so that a close that fails still discards under the lock.
bool finish() {
  const int kept = platform::duplicate(output.fd);
  if (kept < 0) return false;
  const bool closed = while_held([kept] {
    const bool done = platform::close_file(output.fd);
    output.fd = kept;
    if (done) ended = 1;
    return done;
  });
  if (closed) {
    // The close that counts has succeeded: the output is whole.
    (void)platform::close_file(kept);
    output.fd = -1;
  }
  return closed;
}

void discard() {
  platform::hold_interrupts();
  clean_up();
  if (output.fd >= 0) (void)platform::close_file(output.fd);
  output.fd = -1;
  ended = 1;
  platform::release_interrupts();
}

}  // namespace run_output
