#include "timing_prompt.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "console_frame.h"
#include "cue_writer.h"
#include "decimal_number.h"
#include "platform.h"

namespace {

// Reads the next line typed into typed, its end included; false when standard
// input has ended, or failed, before a byte of it.
bool read_typed_line(std::string& typed) {
  typed.clear();
  for (int c = std::getchar(); c != EOF; c = std::getchar()) {
    typed += static_cast<char>(c);
    if (c == '\n') break;
  }
  return !typed.empty();
}

// Drops the white space before the answer, across lines as scanf does; false
// when standard input ends first.
bool skip_white_space(std::string& typed) {
  for (;;) {
    const std::size_t text = typed.find_first_not_of(" \t\n\v\f\r");
    if (text != std::string::npos) {
      typed.erase(0, text);
      return true;
    }
    if (!read_typed_line(typed)) return false;
  }
}

// Reads a number as scanf's %lf would, with either decimal separator, from
// typed, what was typed and not yet read. Text that is no number leaves the
// value as it was and stays unread, so the next prompt meets it too; that is
// how it always behaved. False when standard input ends, or fails, before any
// text.
bool ask(const char* prompt, double& value, std::string& typed) {
  platform::print_utf8(prompt);
  if (!skip_white_space(typed)) return false;
  std::size_t length = 0;
  const double number = read_decimal(typed, length);
  if (length == 0) return true;
  value = number;
  typed.erase(0, length);
  return true;
}

// Says that standard input ended at the prompt for the value; false. The
// prompt's line is ended first, so that the message is a line of its own.
bool input_ended(const char* value) {
  std::printf("\nError: the input ended before the %s was given.\n", value);
  return false;
}

// printf's "%.3f" of the value, which for any double fits in 320 bytes.
std::string seconds(double value) {
  char text[320];
  (void)std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

}  // namespace

bool settle_timing_values(TimingValues& values) {
  // Answers are read as whole lines, and what is left of them goes with this
  // step: the confirmation waits for a fresh Enter, not the one that ended
  // the last answer.
  std::string typed;
  if (values.len_sec == 0.0 && !ask("長さの秒数を入力（例 2.33）: ", values.len_sec, typed))
    return input_ended("length");
  if (values.iv == 0.0) {
    platform::print_utf8("長さ " + seconds(values.len_sec) + " 秒\n");
    if (!ask("間隔の秒数を入力（例 0.55）: ", values.iv, typed)) return input_ended("interval");
  }
  if (!std::isfinite(values.len_sec) || !std::isfinite(values.iv)) {
    std::printf("Error: the length and the interval must be finite numbers of seconds.\n");
    return false;
  }
  // The first cue's end and the second cue's start are known now, so values
  // that no time code can show are refused before the user confirms them.
  // The running sums only grow from there, so later cues can only outgrow the
  // largest time code, which is judged as they are written.
  if (!cue_time_fits(values.len_sec)) {
    report_unwritable_cue(1);
    return false;
  }
  if (values.len_sec + values.iv < 0.0) {
    report_unwritable_cue(2);
    return false;
  }
  platform::print_utf8("\n長さ " + seconds(values.len_sec) + " 間隔 " + seconds(values.iv) +
                       " 秒\n");
  std::printf("Press Enter Key to Do\n");
  wait_for_enter();
  return true;
}

void report_unwritable_cue(long long id) {
  std::printf("Error: cue %lld would start or end at a time that no time code can show.\n", id);
}
