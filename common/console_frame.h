// The start and stop sequence that every tool runs around its own work:
// banner, argument and extension checks, opening both files, the tool's work,
// closing, the closing lines and the wait for Enter that keeps the console
// window open.
#pragma once

#include <optional>

#include "line_reader.h"
#include "output_file.h"
#include "platform.h"

// What the frame hands a tool's work once both files are open.
class Conversion {
 public:
  Conversion(int in, int out) : in_(in), out_(out) {}

  // Readies the reader and the writer. False after saying why; the work then
  // gives up.
  bool start();
  [[nodiscard]] bool started() const { return fout_.has_value(); }

  // After start(): the input as lines, and the output.
  LineReader& input() { return *fin_; }
  OutputFile& output() { return *fout_; }

 private:
  int in_;
  int out_;
  std::optional<LineReader> fin_;
  std::optional<OutputFile> fout_;
};

// What a tool brings to the frame: the constants in which the tools differ,
// and its own work.
struct ToolProfile {
  const char* title;
  const char* drop_hint_en;
  const char* drop_hint_ja;
  const char* extensions[2];      // accepted, exact and case-sensitive; unused slots are null
  bool accepts_no_dot;            // a path without any '.'
  const char* extension_message;  // printf format for the rejected path
  const char* output_suffix;      // appended to the whole input path
  bool waits_on_failure;
  const char* done_line;  // printed before the exit line, or null
  // The tool's work once both files are open: it settles what it needs, calls
  // conversion.start() and writes the output from the input. False only after
  // printing why it gave up; read and write errors are the frame's to report.
  bool (*work)(Conversion& conversion);
};

// The profile of the tool this program is, defined in the tool's own folder.
extern const ToolProfile tool_profile;

// The whole run, given the arguments of the program's entry; returns the exit status.
int run_tool(const ToolProfile& profile, int argc, platform::PathChar** argv);

// Reads one character from standard input, whatever it is, end of input included.
void wait_for_enter();
