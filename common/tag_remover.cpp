#include "tag_remover.h"

#include <cstring>

std::size_t remove_tags(std::string_view input, char* output) {
  // An empty view may hold no pointer at all, which memchr must never be given.
  if (input.empty()) return 0;
  const char* p = input.data();
  const char* const end = p + input.size();
  char* out = output;
  auto keep = [&out](const char* from, const char* to) {
    std::memmove(out, from, static_cast<std::size_t>(to - from));
    out += to - from;
  };
  while (const auto* open =
             static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)))) {
    // Tags are short: a plain loop finds their end faster than another search call.
    const char* q = open + 1;
    while (q != end && *q != '>' && *q != '\n') ++q;
    if (q == end) break;
    if (*q == '\n') {
      keep(p, q + 1);  // never closed on its line: text
    } else {
      keep(p, open);
    }
    p = q + 1;
  }
  keep(p, end);
  return static_cast<std::size_t>(out - output);
}
