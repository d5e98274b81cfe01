// Text with '\n' line ends against the bytes of a file on this system, which on
// Windows ends its lines in CR LF.
#pragma once

#include <string>
#include <string_view>

#include "platform.h"

// The bytes on disk for text whose lines end in '\n' or in CR LF. On Windows
// every '\n' is written as CR LF, and a CR LF comes through the reader as '\n'
// and goes out as CR LF again: only a '\n' without a CR before it gains one.
inline std::string on_disk(std::string_view text) {
  if (!platform::kCrlfLineEnds) return std::string(text);
  std::string out;
  for (const char c : text) {
    if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
    out += c;
  }
  return out;
}

// The text of a file's bytes: on Windows each CR LF is one '\n'.
inline std::string from_disk(std::string_view bytes) {
  if (!platform::kCrlfLineEnds) return std::string(bytes);
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' || i + 1 == bytes.size() || bytes[i + 1] != '\n') text += bytes[i];
  }
  return text;
}
