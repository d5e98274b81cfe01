// cuenodeco's work: a copy without markup.
#pragma once

#include "line_reader.h"
#include "output_file.h"

// Writes every line with its markup removed and nothing else changed.
// Failures are the reader's and the writer's to report.
void cuenodeco_body(LineReader& fin, OutputFile& fout);
