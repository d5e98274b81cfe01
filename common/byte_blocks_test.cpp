#include "byte_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

namespace {

using Block = std::array<char, byte_blocks::kSize>;

unsigned hits_bytewise(const Block& block, char a, char b) {
  unsigned bits = 0;
  for (int i = 0; i < byte_blocks::kSize; ++i) {
    if (block[i] == a || block[i] == b) bits |= 1U << i;
  }
  return bits;
}

// Bytes next to the ones looked for, and with the top bit flipped, are where
// a word's arithmetic would carry or borrow into the wrong byte.
TEST(ByteBlocks, MarkExactlyTheBytesLookedFor) {
  const char pool[] = {'<',    '>',    '\n',   ';',  '=',    '?',    '\x0b', '\x09',
                       '\xbc', '\xbe', '\x8a', '\0', '\x7f', '\x80', '\xff', 'a'};
  std::mt19937 gen(16);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof pool - 1);
  for (int round = 0; round < 20000; ++round) {
    Block block{};
    std::generate(block.begin(), block.end(), [&] { return pool[pick(gen)]; });
    const unsigned want_open = hits_bytewise(block, '<', '<');
    const unsigned want_close = hits_bytewise(block, '>', '\n');
    ASSERT_EQ(want_open, byte_blocks::hits(block.data(), '<'));
    ASSERT_EQ(want_open, byte_blocks::plain::hits(block.data(), '<', '<'));
    ASSERT_EQ(want_close, byte_blocks::hits(block.data(), '>', '\n'));
    ASSERT_EQ(want_close, byte_blocks::plain::hits(block.data(), '>', '\n'));
  }
}

// In place, a block moves onto itself, down or up by less than its size.
TEST(ByteBlocks, CopyReadsTheWholeBlockBeforeWriting) {
  constexpr int kFrom = byte_blocks::kSize;
  for (int shift = -byte_blocks::kSize; shift <= byte_blocks::kSize; ++shift) {
    for (const auto copy : {byte_blocks::copy, byte_blocks::plain::copy}) {
      std::array<char, std::size_t{3} * byte_blocks::kSize> bytes{};
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xC0 + i);
      const auto original = bytes;
      copy(bytes.data() + kFrom + shift, bytes.data() + kFrom);
      for (int i = 0; i < byte_blocks::kSize; ++i) {
        ASSERT_EQ(original[kFrom + i], bytes[kFrom + shift + i])
            << "shift " << shift << ", byte " << i;
      }
    }
  }
}

}  // namespace
