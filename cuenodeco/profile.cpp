// cuenodeco: a copy of a subtitle file without its markup.
#include "console_frame.h"
#include "tag_stripped_copy.h"

namespace {

// Nothing to settle first: the output is emptied at once.
bool strip_markup(Conversion& conversion) {
  if (!conversion.start()) return false;
  cuenodeco_body(conversion.input(), conversion.output());
  return true;
}

}  // namespace

const ToolProfile tool_profile = {
    .title = "--- cuenodeco version 0.01 ---",
    .drop_hint_en = "Please drag and drop the srt file onto the EXE itself, not onto this screen.",
    .drop_hint_ja = "srtファイルをこの画面ではなく、EXE本体にドラッグ＆ドロップしてください。",
    .extensions = {".txt", ".srt"},
    .accepts_no_dot = false,
    .extension_message = "Files other than .srt and .txt.: %s\n",
    .output_suffix = "_nodeco.srt",
    .waits_on_failure = false,
    .done_line = nullptr,
    .work = strip_markup,
};
