// cueflat's work: subtitles to plain text.
#pragma once

#include "line_reader.h"
#include "output_file.h"

// Drops every timing line and the line just before it (the cue number), and
// writes every other line with its markup removed; the last line is always
// written. Failures are the reader's and the writer's to report.
void cueflat_body(LineReader& fin, OutputFile& fout);
