// What the fuzz targets share: memory files for the descriptor-based reader
// and writer, and a check that stays on in optimised builds. The plain
// references they check against are the unit tests' (plain_rules.h).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "line_reader.h"
#include "output_file.h"
#include "plain_rules.h"
#include "platform.h"

// A failed check is a finding: libFuzzer keeps the input that caused it.
inline void fuzz_check(bool ok, const char* what, const char* file, int line) {
  if (ok) return;
  (void)std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}
#define FUZZ_CHECK(cond) fuzz_check((cond), #cond, __FILE__, __LINE__)

// A memory file holding the bytes, read from its start.
inline int memory_file(std::string_view bytes) {
  const int fd = memfd_create("fuzz", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(platform::write_all(fd, bytes.data(), bytes.size()));
  FUZZ_CHECK(lseek(fd, 0, SEEK_SET) == 0);
  return fd;
}

// Everything the file holds, from its start.
inline std::string file_contents(int fd) {
  std::string all;
  char buf[4096];
  for (;;) {
    const ssize_t n = pread(fd, buf, sizeof buf, static_cast<off_t>(all.size()));
    FUZZ_CHECK(n >= 0);
    if (n == 0) return all;
    all.append(buf, static_cast<std::size_t>(n));
  }
}

// The input after its first byte, which picks the reader's block size: small
// blocks make every line cross many reads; 0 stands for a block larger than any
// input, like the real 1 MiB one but cheaper to allocate on every run.
struct FuzzInput {
  std::size_t block_size;
  std::string_view bytes;
};

inline constexpr std::size_t kLargeBlock = std::size_t{1} << 16;

inline FuzzInput split_input(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {kLargeBlock, {}};
  return {data[0] == 0 ? kLargeBlock : data[0],
          std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)};
}

// Runs body(reader, writer) over a memory file of the input and returns every
// byte it wrote.
template <typename Body>
std::string run_in_memory(const FuzzInput& in, Body body) {
  const int in_fd = memory_file(in.bytes);
  const int out_fd = memory_file({});
  LineReader fin(in_fd, in.block_size);
  OutputFile fout(out_fd, in.block_size);
  body(fin, fout);
  FUZZ_CHECK(fin.error() == 0);
  FUZZ_CHECK(fout.flush());
  std::string output = file_contents(out_fd);
  FUZZ_CHECK(platform::close_file(in_fd));
  FUZZ_CHECK(platform::close_file(out_fd));
  return output;
}
