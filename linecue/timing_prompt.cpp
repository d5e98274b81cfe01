#include "timing_prompt.h"

#include <cmath>
#include <cstdio>

#include "console_frame.h"
#include "cue_writer.h"
#include "platform.h"

namespace {

// A failed read leaves the value as it was and the typed text unread, so the
// next prompt's read fails on the same text; that is how it always behaved.
void ask(const char* prompt, double& value) {
  std::printf("%s", prompt);
  (void)std::fflush(stdout);
  if (std::scanf("%lf", &value) != 1) return;  // NOLINT(cert-err34-c)
}

// So that the confirmation waits for a fresh Enter, not the one that ended
// the last answer.
void discard_rest_of_line() {
  int c = 0;
  do {
    c = std::getchar();
  } while (c != '\n' && c != EOF);
}

}  // namespace

bool settle_timing_values(double& len_sec, double& iv) {
  platform::use_utf8_console();
  const bool asks = len_sec == 0.0 || iv == 0.0;
  if (len_sec == 0.0) ask("長さの秒数を入力（例 2.33）: ", len_sec);
  if (iv == 0.0) {
    std::printf("長さ %.3f 秒\n", len_sec);
    ask("間隔の秒数を入力（例 0.55）: ", iv);
  }
  if (asks) discard_rest_of_line();
  if (!std::isfinite(len_sec) || !std::isfinite(iv)) {
    std::printf("Error: the length and the interval must be finite numbers of seconds.\n");
    return false;
  }
  // The first cue's end is known now, so a length that no time code can show
  // is refused before the user confirms it. Later cues are judged as written.
  if (!cue_time_fits(len_sec + 0.0)) {
    report_cue_beyond(1);
    return false;
  }
  std::printf("\n長さ %.3f 間隔 %.3f 秒\n", len_sec, iv);
  std::printf("Press Enter Key to Do\n");
  wait_for_enter();
  return true;
}

void report_cue_beyond(long long id) {
  std::printf("Error: cue %lld would start or end beyond any time code that can be written.\n", id);
}
