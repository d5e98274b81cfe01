// The start and stop sequence that every tool runs around its own work:
// banner, argument and extension checks, opening both files, the body, closing,
// the closing lines and the wait for Enter that keeps the console window open.
#pragma once

#include "line_reader.h"
#include "output_file.h"
#include "platform.h"

// The constants in which the tools differ within the frame.
struct ToolProfile {
  const char* title;
  const char* drop_hint_en;
  const char* drop_hint_ja;
  const char* extensions[2];      // accepted, exact and case-sensitive; unused slots are null
  bool accepts_no_dot;            // a path without any '.'
  const char* extension_message;  // printf format for the rejected path
  const char* output_suffix;      // appended to the whole input path
  bool waits_on_failure;
  const char* done_line;        // printed before the exit line, or null
  bool body_starts_conversion;  // the body calls start_conversion() once the user confirmed
};

extern const ToolProfile linecue_profile;
extern const ToolProfile cueflat_profile;
extern const ToolProfile cuenodeco_profile;

// A tool's work on the two open files. It returns false only after printing
// why it gave up; read and write errors are the frame's to report.
using ToolBody = bool (*)(LineReader& fin, OutputFile& fout);

// Empties an output that existed: until then it keeps its bytes, and a run that
// ends or fails leaves it as it was; from then on a failure removes it. The
// frame calls it before the body unless the profile leaves that to the body.
// False after reporting why.
bool start_conversion();

// The whole run, given the arguments of main (wmain on Windows); returns the
// exit status.
int run_tool(const ToolProfile& profile, int argc, platform::PathChar** argv, ToolBody body);

// Reads one character from standard input, whatever it is, end of input included.
void wait_for_enter();
