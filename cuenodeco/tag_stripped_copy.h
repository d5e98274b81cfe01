// cuenodeco's work: a copy without markup.
#pragma once

#include "line_reader.h"
#include "output_file.h"

// Writes every line with its markup removed and nothing else changed.
// Returns true: failures are the reader's and the writer's to report.
bool cuenodeco_body(LineReader& fin, OutputFile& fout);
