#include "console_frame.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {
const char kSrtHintEn[] =
    "Please drag and drop the srt file onto the EXE itself, not onto this screen.";
const char kSrtHintJa[] =
    "srtファイルをこの画面ではなく、EXE本体にドラッグ＆ドロップしてください。";
const char kSrtExtensionMessage[] = "Files other than .srt and .txt.: %s\n";
}  // namespace

const ToolProfile linecue_profile = {
    .title = "--- linecue version 0.03 ---",
    .drop_hint_en = "Please drag and drop the txt file onto the EXE itself, not onto this screen.",
    .drop_hint_ja = "txtファイルをこの画面ではなく、EXE本体にドラッグ＆ドロップしてください。",
    .extensions = {".txt", nullptr},
    .accepts_no_dot = true,
    .extension_message = "Files other than .txt.: %s\n",
    .output_suffix = ".srt",
    .waits_on_failure = true,
    .done_line = "Done",
    .body_starts_conversion = true,
};

const ToolProfile cueflat_profile = {
    .title = "--- cueflat version 0.02 ---",
    .drop_hint_en = kSrtHintEn,
    .drop_hint_ja = kSrtHintJa,
    .extensions = {".txt", ".srt"},
    .accepts_no_dot = false,
    .extension_message = kSrtExtensionMessage,
    .output_suffix = ".txt",
    .waits_on_failure = false,
    .done_line = nullptr,
    .body_starts_conversion = false,
};

const ToolProfile cuenodeco_profile = {
    .title = "--- cuenodeco version 0.01 ---",
    .drop_hint_en = kSrtHintEn,
    .drop_hint_ja = kSrtHintJa,
    .extensions = {".txt", ".srt"},
    .accepts_no_dot = false,
    .extension_message = kSrtExtensionMessage,
    .output_suffix = "_nodeco.srt",
    .waits_on_failure = false,
    .done_line = nullptr,
    .body_starts_conversion = false,
};

// Console output and the key read have no failure to act on: the wait goes on
// whatever happens.
void wait_for_enter() {
  (void)std::fflush(stdout);
  (void)std::getchar();
}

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
  (void)std::fflush(stdout);
  errno = err;
  std::perror(what);
}

// perror's form for a cause that has no errno.
void report_cause(const char* what, const char* cause) {
  (void)std::fflush(stdout);
  (void)std::fprintf(stderr, "%s: %s\n", what, cause);
}

// The open output, and whether the conversion has started replacing it.
struct RunOutput {
  int fd = -1;
  bool started = false;
};
RunOutput run_output;

// Runs the body and closes both files; false after reporting a failure.
bool convert(const ToolProfile& profile, int in, int out, ToolBody body) {
  const std::size_t size = platform::size_hint(in);
  LineReader fin(in, platform::kIoBlockSize, size);
  OutputFile fout(out, platform::kIoBlockSize, size);
  run_output = {.fd = out, .started = false};
  bool body_done = false;
  int read_error = 0;
  try {
    body_done = (profile.body_starts_conversion || start_conversion()) && body(fin, fout);
  } catch (const std::bad_alloc&) {
    // Only a line can outgrow the memory (held back, copied or written out
    // whole): the input could not be read as lines, like any failed read.
    body_done = true;
    read_error = ENOMEM;
  }
  if (read_error == 0) read_error = fin.error();
  if (!platform::close_file(in) && read_error == 0) read_error = errno;
  const bool written = fout.close();
  const int write_error = errno;
  if (!body_done) return false;
  if (read_error != 0) {
    report("Error reading input file", read_error);
    return false;
  }
  if (!written) {
    report("Error writing output file", write_error);
    return false;
  }
  return true;
}

}  // namespace

bool start_conversion() {
  if (!platform::empty_output(run_output.fd)) {
    report("Error creating output file", errno);
    return false;
  }
  run_output.started = true;
  return true;
}

int run_tool(const ToolProfile& profile, int argc, platform::PathChar** argv, ToolBody body) {
  platform::init_runtime();
  // A locale that cannot be set leaves "C", in which the tools work the same.
  (void)std::setlocale(LC_ALL, "");
  print_banner(profile);
  if (argc < 2) {
    (void)std::setlocale(LC_CTYPE, ".utf8");
    std::printf("%s\n%s\n", profile.drop_hint_en, profile.drop_hint_ja);
    wait_for_enter();
    return 1;
  }
  // The file is the one named; what is shown and judged is the name as the
  // user's system shows it.
  const platform::Path input_path = argv[1];
  const std::string input_filename = platform::narrow_argument(input_path);
  if (!extension_accepted(profile, input_filename.c_str())) {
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
  const platform::Path output_path = input_path + platform::ascii_path(profile.output_suffix);
  bool created = false;
  const int out = platform::open_output(output_path, created);
  if (out < 0) {
    report("Error creating output file", errno);
    platform::close_file(in);
    return fail(profile);
  }
  // Emptying the output would empty the input before a byte of it is read.
  if (platform::same_file(in, out)) {
    report_cause("Error creating output file", "It is the input file");
    platform::close_file(out);
    platform::close_file(in);
    return fail(profile);
  }
  if (!convert(profile, in, out, body)) {
    // The failure is already reported; an output that cannot be removed stays.
    if (created || run_output.started) (void)platform::remove_file(output_path);
    return fail(profile);
  }
  if (profile.done_line != nullptr) std::printf("%s\n", profile.done_line);
  std::printf("\n--- Exit (Press Enter Key) ---\n");
  wait_for_enter();
  return 0;
}
