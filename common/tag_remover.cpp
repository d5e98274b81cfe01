#include "tag_remover.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "byte_blocks.h"
#include "byte_words.h"

namespace {

using byte_blocks::kSize;

// Copies n bytes from p to out, which lies at or before p or in another
// buffer; every word is read whole before it is written.
void copy_down(char* out, const char* p, std::size_t n) {
  for (; n >= 8; n -= 8, p += 8, out += 8) byte_words::store(out, byte_words::load(p));
  for (; n != 0; --n) *out++ = *p++;
}

// The first '>' or '\n' from q on, or end.
const char* tag_end(const char* q, const char* end) {
  for (; end - q >= kSize; q += kSize) {
    if (const unsigned closes = byte_blocks::hits(q, '>', '\n'))
      return q + std::countr_zero(closes);
  }
  while (q != end && *q != '>' && *q != '\n') ++q;
  return q;
}

// A '<' and the '>' or '\n' that ends its tag, or end.
struct Tag {
  const char* open;
  const char* close;
};

// Copies the text from p up to the next '<' to out, which moves past it, and
// returns that tag; open is end when no '<' is left. Out lies at least removed
// bytes before p in the same buffer, or in another buffer.
Tag copy_to_tag(const char* p, const char* end, char*& out, std::size_t removed) {
  char* to = out;
  for (; end - p >= kSize; p += kSize, to += kSize) {
    const unsigned opens = byte_blocks::hits(p, '<');
    if (opens == 0) {
      // The block is read before it is written, and to is at or before p:
      // the store overwrites no byte not yet read.
      byte_blocks::copy(to, p);
      continue;
    }
    const int before = std::countr_zero(opens);
    // Most tags end in the block they start in.
    const unsigned closes = byte_blocks::hits(p, '>', '\n') >> before >> 1;
    // The '<' is the first byte not yet read: a whole block stored at to
    // ends at or before it when removed + before >= kSize.
    if (removed + static_cast<std::size_t>(before) >= kSize) {
      byte_blocks::copy(to, p);
    } else {
      copy_down(to, p, static_cast<std::size_t>(before));
    }
    out = to + before;
    const char* const open = p + before;
    return {open, closes != 0 ? open + 1 + std::countr_zero(closes) : tag_end(p + kSize, end)};
  }
  for (; p != end && *p != '<'; ++p) *to++ = *p;
  out = to;
  return {p, p == end ? end : tag_end(p + 1, end)};
}

}  // namespace

std::size_t remove_tags(std::string_view input, char* output) {
  const char* p = input.data();
  const char* const end = p + input.size();
  char* out = output;
  // In place, the text before the first tag is where it belongs already, and
  // text without markup costs one search. An empty view may hold no pointer,
  // which memchr must never be given.
  if (out == p && p != end) {
    const auto* first = static_cast<const char*>(std::memchr(p, '<', input.size()));
    if (first == nullptr) return input.size();
    out += first - p;
    p = first;
  }
  std::size_t removed = 0;  // the bytes of the tags dropped so far
  while (p != end) {
    const Tag tag = copy_to_tag(p, end, out, removed);
    if (tag.open == end) break;
    if (tag.close != end && *tag.close == '>') {
      removed += static_cast<std::size_t>(tag.close + 1 - tag.open);
      p = tag.close + 1;
      continue;
    }
    // Never closed on its line: text, up to and with its line end.
    p = tag.close == end ? end : tag.close + 1;
    copy_down(out, tag.open, static_cast<std::size_t>(p - tag.open));
    out += p - tag.open;
  }
  return static_cast<std::size_t>(out - output);
}
