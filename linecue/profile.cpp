// linecue: a text file to subtitles, one cue per non-blank line at the rhythm
// that the settings file or the user gives.
#include "console_frame.h"
#include "cue_writer.h"
#include "settings_file.h"
#include "timing_prompt.h"

namespace {

// Settled before the output is emptied, used by the conversion.
double len_sec = 0.0;
double iv = 0.0;

bool settle_timing() {
  load_settings(len_sec, iv);
  return settle_timing_values(len_sec, iv);
}

bool write_subtitles(LineReader& fin, OutputFile& fout) {
  const long long unwritable = write_cues(fin, fout, len_sec, iv);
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
    .prepare = settle_timing,
    .convert = write_subtitles,
};
