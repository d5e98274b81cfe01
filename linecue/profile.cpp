// linecue: a text file to subtitles, one cue per non-blank line at the rhythm
// that the settings file or the user gives.
#include "console_frame.h"
#include "cue_writer.h"
#include "settings_file.h"
#include "timing_prompt.h"

namespace {

// The timing is settled, and confirmed, before the output is emptied, so that
// a refusal leaves an existing output as it was.
bool write_subtitles(Conversion& conversion) {
  TimingValues values = load_settings();
  if (!settle_timing_values(values) || !conversion.start()) return false;
  const long long unwritable = write_cues(conversion.input(), conversion.output(), values);
  if (unwritable != 0) report_unwritable_cue(unwritable);
  return unwritable == 0;
}

}  // namespace

const ToolProfile tool_profile = {
    .title = "--- linecue version 0.03 ---",
    .drop_hint_en = "Please drag and drop the txt file onto the EXE itself, not onto this screen.",
    .drop_hint_ja = "txtファイルをこの画面ではなく、EXE本体にドラッグ＆ドロップしてください。",
    .extensions = {".txt", nullptr},
    .accepts_no_dot = true,
    .extension_message = "Files other than .txt.: %s\n",
    .output_suffix = ".srt",
    .waits_on_failure = true,
    .done_line = "Done",
    .work = write_subtitles,
};
