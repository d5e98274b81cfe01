// Eight bytes at a time in plain integers, for the short looks around an
// arrow that would cost a library call each.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace byte_words {

inline constexpr std::uint64_t kOnes = 0x0101010101010101;
inline constexpr std::uint64_t kHigh = kOnes * 0x80;
inline constexpr std::uint64_t kLow7 = kOnes * 0x7F;

inline std::uint64_t load(const char* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The top bit of each byte that equals c, and of no other.
inline std::uint64_t equal_to(std::uint64_t word, unsigned char c) {
  const std::uint64_t x = word ^ (kOnes * c);
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The top bit of each byte below c (at most 0x80), and of no other: with the
// top bits set first, no byte borrows from the next.
inline std::uint64_t below(std::uint64_t word, unsigned char c) {
  return ~((word | kHigh) - kOnes * c) & ~word & kHigh;
}

// The place in the word's bytes, as they lay in memory, of the first and of
// the last byte marked; marks must not be 0.
inline int first_marked(std::uint64_t marks) {
  return (std::endian::native == std::endian::little ? std::countr_zero(marks)
                                                     : std::countl_zero(marks)) /
         8;
}

inline int last_marked(std::uint64_t marks) {
  return 7 - (std::endian::native == std::endian::little ? std::countl_zero(marks)
                                                         : std::countr_zero(marks)) /
                 8;
}

}  // namespace byte_words
