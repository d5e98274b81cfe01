// cueflat: subtitles to plain text.
#include "console_frame.h"
#include "text_extraction.h"

namespace {

// Nothing to settle first: the output is emptied at once.
bool flatten(Conversion& conversion) {
  if (!conversion.start()) return false;
  cueflat_body(conversion.input(), conversion.output());
  return true;
}

}  // namespace

const ToolProfile tool_profile = {
    .title = "--- cueflat version 0.02 ---",
    .drop_hint_en = "Please drag and drop the srt file onto the EXE itself, not onto this screen.",
    .drop_hint_ja = "srtファイルをこの画面ではなく、EXE本体にドラッグ＆ドロップしてください。",
    .extensions = {".txt", ".srt"},
    .accepts_no_dot = false,
    .extension_message = "Files other than .srt and .txt.: %s\n",
    .output_suffix = ".txt",
    .waits_on_failure = false,
    .done_line = nullptr,
    .work = flatten,
};
