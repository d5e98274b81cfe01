// The size of the blocks in which files are read and written.
#pragma once

#include <cstddef>

// From bench/block_sizes.sh (linecue on 50 MB of text): 512 KiB to 2 MiB ran
// equally fast, 256 KiB 5% and 4 MiB 10% slower, 64 KiB a third slower; cueflat
// and cuenodeco, built alike, ran 2 to 7% slower on 200 MB of subtitles with 256
// and 512 KiB. 1 MiB keeps the peak memory under 5 MB; the two buffers of 4 MiB
// take it past 11 MB.
inline constexpr std::size_t kIoBlockSize = std::size_t{1} << 20;
