// The size of the blocks in which files are read and written.
#pragma once

#include <cstddef>

// The fastest size that bench/block_sizes.sh found, at a few MB of memory in
// all; its figures are in docs/benchmark.md.
inline constexpr std::size_t kIoBlockSize = std::size_t{1} << 20;
