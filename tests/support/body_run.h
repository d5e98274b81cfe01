// Runs a tool's body on given bytes through the real reader and writer.
#pragma once

#include <string>

#include "line_reader.h"
#include "output_file.h"
#include "platform.h"
#include "temp_file.h"

// The bytes that reach a file for text written with '\n' line ends.
inline std::string on_disk(const std::string& text) {
  if (!platform::kCrlfLineEnds) return text;
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// The bytes the body writes for the given file contents, read in blocks of block_size.
template <class Body>
std::string run_body(Body body, const std::string& input,
                     std::size_t block_size = platform::kIoBlockSize) {
  TempFile in(input);
  TempFile out("");
  LineReader fin(in.fd(), block_size);
  OutputFile fout(out.dup_fd());
  body(fin, fout);
  fout.close();
  return out.contents();
}
