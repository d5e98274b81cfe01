// Runs a tool's body on given bytes through the real reader and writer.
#pragma once

#include <string>

#include "block_size.h"
#include "line_ends.h"
#include "line_reader.h"
#include "output_file.h"
#include "platform.h"
#include "temp_file.h"

// The bytes the body writes for the given file contents, read in blocks of block_size.
template <class Body>
std::string run_body(Body body, const std::string& input, std::size_t block_size = kIoBlockSize) {
  TempFile in(input);
  TempFile out("");
  LineReader fin(in.fd(), block_size);
  OutputFile fout(out.fd());
  body(fin, fout);
  (void)fout.flush();
  return out.contents();
}
