#include "console_frame.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "block_size.h"
#include "run_output.h"

// The key read has no failure to act on: the wait goes on whatever happens.
void wait_for_enter() { (void)std::getchar(); }

namespace {

void print_banner(const ToolProfile& profile) {
  std::printf("%s\n", profile.title);
  std::printf("--- morrowick 2026 ---\n");
  std::printf("--- %s ---\n\n", MAKER_URL);
}

bool extension_accepted(const ToolProfile& profile, const char* input_filename) {
  const char* ext = std::strrchr(input_filename, '.');
  if (ext == nullptr) return profile.accepts_no_dot;
  for (const char* accepted : profile.extensions) {
    if (accepted != nullptr && std::strcmp(ext, accepted) == 0) return true;
  }
  return false;
}

int fail(const ToolProfile& profile) {
  if (profile.waits_on_failure) wait_for_enter();
  return 1;
}

// perror, keeping the errno of the failure whatever stdout did since.
void report(const char* what, int err) {
  errno = err;
  std::perror(what);
}

// perror's form for a cause that has no errno.
void report_cause(const char* what, const char* cause) {
  (void)std::fprintf(stderr, "%s: %s\n", what, cause);
}

// Ends a run that fails before its conversion: the output stays as it was, or
// goes when this run created it.
int stop(const ToolProfile& profile, int in) {
  run_output::discard();
  (void)platform::close_file(in);
  return fail(profile);
}

// The tool's conversion from the emptied output on, and the closing of both
// files; false after reporting a failure, the output then discarded.
bool convert(const ToolProfile& profile, int in, int out) {
  const std::size_t size = platform::size_hint(in);
  LineReader fin(in, kIoBlockSize, size);
  OutputFile fout(out, kIoBlockSize, size);
  // Buffers that cannot be had are, like a line that outgrows the memory, an
  // input that cannot be read as lines.
  int read_error = fout.ok() ? fin.error() : ENOMEM;
  bool gave_up = false;
  if (read_error == 0) {
    try {
      gave_up = !profile.convert(fin, fout);
    } catch (const std::bad_alloc&) {
      read_error = ENOMEM;
    }
  }
  if (read_error == 0) read_error = fin.error();
  if (!platform::close_file(in) && read_error == 0) read_error = errno;
  if (gave_up || read_error != 0) {
    run_output::discard();
    if (!gave_up) report("Error reading input file", read_error);
    return false;
  }
  if (!fout.flush() || !run_output::finish()) {
    const int write_error = errno;
    run_output::discard();
    report("Error writing output file", write_error);
    return false;
  }
  return true;
}

}  // namespace

int run_tool(const ToolProfile& profile, int argc, platform::PathChar** argv) {
  platform::init_runtime();
  // Each console line goes out as it is printed, to a log too: an interrupt,
  // which ends the process without flushing, loses none of them.
  (void)std::setvbuf(stdout, nullptr, _IONBF, 0);
  // A locale that cannot be set leaves "C", in which the tools work the same.
  (void)std::setlocale(LC_ALL, "");
  print_banner(profile);
  if (argc < 2) {
    platform::print_utf8(std::string(profile.drop_hint_en) + "\n" + profile.drop_hint_ja + "\n");
    wait_for_enter();
    return 1;
  }
  // The file is the one named; what is judged is the name as the user's
  // system gives it, what is shown that name as the console may show it.
  const platform::Path input_path = argv[1];
  const std::string input_filename = platform::console_name(input_path);
  if (!extension_accepted(profile, platform::narrow_argument(input_path).c_str())) {
    std::printf(profile.extension_message, input_filename.c_str());
    return fail(profile);
  }
  const int in = platform::open_input(input_path);
  if (in < 0) {
    report("Error opening input file", errno);
    return fail(profile);
  }
  std::printf("input_file: %s\n", input_filename.c_str());
  const std::string output_filename = input_filename + profile.output_suffix;
  std::printf("output_file: %s\n", output_filename.c_str());
  const int out = run_output::open(input_path + platform::ascii_path(profile.output_suffix));
  if (out < 0) {
    report("Error creating output file", errno);
    platform::close_file(in);
    return fail(profile);
  }
  // Emptying the output would empty the input before a byte of it is read.
  if (platform::same_file(in, out)) {
    report_cause("Error creating output file", "It is the input file");
    return stop(profile, in);
  }
  if (profile.prepare != nullptr && !profile.prepare()) return stop(profile, in);
  if (!run_output::start()) {
    report("Error creating output file", errno);
    return stop(profile, in);
  }
  if (!convert(profile, in, out)) return fail(profile);
  if (profile.done_line != nullptr) std::printf("%s\n", profile.done_line);
  std::printf("\n--- Exit (Press Enter Key) ---\n");
  wait_for_enter();
  return 0;
}
