// The start and stop sequence that every tool runs around its own work:
// banner, argument and extension checks, opening both files, the tool's steps,
// closing, the closing lines and the wait for Enter that keeps the console
// window open.
#pragma once

#include "line_reader.h"
#include "output_file.h"
#include "platform.h"

// What a tool brings to the frame: the constants in which the tools differ,
// and its own steps.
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
  // Runs once both files are open and before the output is emptied, so that
  // an existing output is still as it was when it refuses; null when the
  // tool has nothing to settle. False after printing why.
  bool (*prepare)();
  // The conversion of the input into the emptied output. False only after
  // printing why it gave up; read and write errors are the frame's to report.
  bool (*convert)(LineReader& fin, OutputFile& fout);
};

// The profile of the tool this program is, defined in the tool's own folder.
extern const ToolProfile tool_profile;

// The whole run, given the arguments of the program's entry; returns the exit status.
int run_tool(const ToolProfile& profile, int argc, platform::PathChar** argv);

// Reads one character from standard input, whatever it is, end of input included.
void wait_for_enter();
