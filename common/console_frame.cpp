#include "console_frame.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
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

// perror's form, for the errno of the failure whatever happened since.
void report(const char* what, int err) {
  (void)std::fprintf(stderr, "%s: %s\n", what, platform::error_text(err));
}

// perror's form for a cause that has no errno.
void report_cause(const char* what, const char* cause) {
  (void)std::fprintf(stderr, "%s: %s\n", what, cause);
}

// Memory that cannot be had ends the run as an input that cannot be read as
// lines. It is reported here, not thrown: under a tight limit even the
// exception could not be made.
template <bool waits>
void out_of_memory() {
  report("Error reading input file", ENOMEM);
  run_output::discard();
  if (waits) wait_for_enter();
  std::exit(1);
}

// After the tool's work: the input closed, the output written out and closed,
// or discarded after saying why. False when the run has failed.
bool conclude(bool done, Conversion& conversion, platform::OpenFile& in) {
  if (!done) {
    run_output::discard();
    return false;
  }
  int read_error = conversion.input().error();
  if (!in.close() && read_error == 0) read_error = errno;
  if (read_error != 0) {
    report("Error reading input file", read_error);
    run_output::discard();
    return false;
  }
  if (!conversion.output().flush() || !run_output::finish()) {
    report("Error writing output file", errno);
    run_output::discard();
    return false;
  }
  return true;
}

// From the opening of the input to the closing of both files; false after
// saying why the run failed. Both files are closed on every path before the
// run waits for Enter.
bool convert_file(const ToolProfile& profile, const platform::Path& input_path,
                  const std::string& input_filename) {
  // The output goes beside the input: its name is the input's with a suffix,
  // in the folder held from here on.
  platform::Folder folder;
  platform::Path name;
  if (!platform::open_folder(input_path, folder, name)) {
    report("Error opening input file", errno);
    return false;
  }
  platform::OpenFile in(platform::open_input(folder, name));
  if (in.fd() < 0) {
    report("Error opening input file", errno);
    return false;
  }
  std::printf("input_file: %s\n", input_filename.c_str());
  const std::string output_filename = input_filename + profile.output_suffix;
  std::printf("output_file: %s\n", output_filename.c_str());
  switch (run_output::open(folder, name + platform::ascii_path(profile.output_suffix), in.fd())) {
    case run_output::Opened::failed:
      report("Error creating output file", errno);
      return false;
    case run_output::Opened::is_input:
      report_cause("Error creating output file", "It is the input file");
      return false;
    case run_output::Opened::ok:
      break;
  }
  Conversion conversion(in.fd(), run_output::fd());
  const bool done = profile.work(conversion);
  return conclude(done && conversion.started(), conversion, in);
}

}  // namespace

bool Conversion::start() {
  const std::size_t size = platform::size_hint(in_);
  fin_.emplace(in_, kIoBlockSize, size);
  fout_.emplace(out_, kIoBlockSize, size);
  // Buffers that cannot be had are, like a line that outgrows the memory, an
  // input that cannot be read as lines; the old output is still as it was.
  if (fin_->error() != 0 || !fout_->ok()) {
    report("Error reading input file", fin_->error() != 0 ? fin_->error() : ENOMEM);
    return false;
  }
  return true;
}

int run_tool(const ToolProfile& profile, int argc, platform::PathChar** argv) {
  std::set_new_handler(profile.waits_on_failure ? out_of_memory<true> : out_of_memory<false>);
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
  if (!convert_file(profile, input_path, input_filename)) return fail(profile);
  if (profile.done_line != nullptr) std::printf("%s\n", profile.done_line);
  std::printf("\n--- Exit (Press Enter Key) ---\n");
  wait_for_enter();
  return 0;
}
