#include "tag_remover.h"

#include <cstring>

std::size_t remove_tags(std::string_view input, char* output) {
  const char* p = input.data();
  const char* const end = p + input.size();
  char* out = output;
  for (;;) {
    const auto* open =
        static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
    if (open == nullptr) break;
    const auto* close = static_cast<const char*>(
        std::memchr(open + 1, '>', static_cast<std::size_t>(end - open - 1)));
    if (close == nullptr) break;
    std::memmove(out, p, static_cast<std::size_t>(open - p));
    out += open - p;
    p = close + 1;
  }
  std::memmove(out, p, static_cast<std::size_t>(end - p));
  out += end - p;
  return static_cast<std::size_t>(out - output);
}
