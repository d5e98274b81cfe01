/*
 * Converts line ends between CR LF and LF within the caller's buffer, shrinking front to back,
 * growing back to front.
 */
#include "text_mode.h"

#include <cstring>

std::size_t collapse_crlf(char* data, std::size_t size) {
  char* out = data;
  const char* p = data;
  const char* const end = data + size;
  while (const auto* cr =
             static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)))) {
    const bool pair = cr + 1 != end && cr[1] == '\n';
    // A lone CR stays with the text before it: "a\rb" keeps 2 bytes, "a\r\n" keeps 1 and skips the
    // CR.
    const std::size_t keep = static_cast<std::size_t>(cr - p) + (pair ? 0 : 1);
    std::memmove(out, p, keep);
    out += keep;
    p += keep + (pair ? 1 : 0);
  }
  std::memmove(out, p, static_cast<std::size_t>(end - p));
  out += end - p;
  return static_cast<std::size_t>(out - data);
}

std::size_t expand_lf_in_place(char* data, std::size_t size) {
  std::size_t newlines = 0;
  for (std::size_t i = 0; i < size; ++i) newlines += data[i] == '\n' ? 1 : 0;
  // From the back, so that every byte moves once and before it is overwritten.
  char* out = data + size + newlines;
  // out leads p by the count of '\n' still to expand, so no unread byte is overwritten.
  for (const char* p = data + size; p != data;) {
    *--out = *--p;
    if (*p == '\n') *--out = '\r';
  }
  return size + newlines;
}
