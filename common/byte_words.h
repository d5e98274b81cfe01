// Eight bytes at a time in plain integers, for short scans that would cost a
// library call each.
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

// The eight bytes at p with the first in the lowest place, on any machine.
inline std::uint64_t load_little_endian(const char* p) {
  if constexpr (std::endian::native == std::endian::little) return load(p);
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(p[i]);
  return word;
}

inline void store(char* p, std::uint64_t word) { std::memcpy(p, &word, sizeof word); }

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

// Marks of a word loaded with load_little_endian as eight bits, bit i for
// byte i: the multiplication moves the top bit of byte i to bit 56 + i.
inline unsigned gather_marks(std::uint64_t marks) {
  return static_cast<unsigned>(((marks >> 7) * 0x0102040810204080) >> 56);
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
