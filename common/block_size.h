// The size of the blocks in which files are read and written.
#pragma once

#include <cstddef>

// From bench/block_sizes.sh (linecue on 50 MB of text): 512 KiB and 2 MiB ran 4%
// slower than 1 MiB, 256 KiB 8%, 4 MiB 11%, 64 KiB a quarter to a third;
// cueflat and cuenodeco, built alike, ran 2 to 7% slower on 200 MB of subtitles
// with 256 and 512 KiB. At 1 MiB linecue peaks at about 4 MB (2 MB at 64 KiB);
// the two buffers of 4 MiB take it past 10 MB.
inline constexpr std::size_t kIoBlockSize = std::size_t{1} << 20;
