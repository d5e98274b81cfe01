// Sixteen bytes at a time, for scans that meet a match every hundred bytes or
// so: in one SSE2 register where the target has them, else in two words.
#pragma once

#include <cstdint>

#include "byte_words.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace byte_blocks {

inline constexpr int kSize = 16;

// The same in plain integers: what targets without SSE2 run, and what the
// vector path is tested against.
namespace plain {

// Bit i set when byte i of the kSize bytes at p equals a or b.
inline unsigned hits(const char* p, unsigned char a, unsigned char b) {
  const std::uint64_t low = byte_words::load_little_endian(p);
  const std::uint64_t high = byte_words::load_little_endian(p + 8);
  const std::uint64_t low_marks = byte_words::equal_to(low, a) | byte_words::equal_to(low, b);
  const std::uint64_t high_marks = byte_words::equal_to(high, a) | byte_words::equal_to(high, b);
  if ((low_marks | high_marks) == 0) return 0;  // the usual block, at the least cost
  return byte_words::gather_marks(low_marks) | byte_words::gather_marks(high_marks) << 8;
}

// Copies kSize bytes, every one read before any is written.
inline void copy(char* to, const char* from) {
  const std::uint64_t low = byte_words::load(from);
  const std::uint64_t high = byte_words::load(from + 8);
  byte_words::store(to, low);
  byte_words::store(to + 8, high);
}

}  // namespace plain

#if defined(__SSE2__)

inline __m128i load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

inline unsigned hits(const char* p, unsigned char a, unsigned char b) {
  const __m128i block = load(p);
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(a))),
                                     _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(b))))));
}

inline void copy(char* to, const char* from) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), load(from));
}

#else

using plain::copy;
using plain::hits;

#endif

inline unsigned hits(const char* p, unsigned char c) { return hits(p, c, c); }

}  // namespace byte_blocks
