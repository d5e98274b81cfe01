#include "line_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "temp_file.h"

namespace {

// Every line the reader hands out, read with the given block size and size hint.
std::vector<std::string> read_lines(const std::string& bytes, std::size_t block_size,
                                    std::size_t size_hint = 0) {
  TempFile file(bytes);
  LineReader reader(file.fd(), block_size, size_hint);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.next(line)) lines.emplace_back(line);
  EXPECT_EQ(0, reader.error());
  return lines;
}

// Everything next_lines() hands out, joined.
std::string read_runs(const std::string& bytes, std::size_t block_size, std::size_t size_hint) {
  TempFile file(bytes);
  LineReader reader(file.fd(), block_size, size_hint);
  std::string all;
  std::span<char> lines;
  while (reader.next_lines(lines)) all.append(lines.data(), lines.size());
  EXPECT_EQ(0, reader.error());
  return all;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line;
  return all;
}

using Lines = std::vector<std::string>;

struct Row {
  std::string name, in;
  Lines want;
};

TEST(LineReader, HandsOutWholeLinesWithTheirEnds) {
  const std::string kLong(100000, 'x');
  const std::string kCrlfEnd = platform::kCrlfLineEnds ? "\n" : "\r\n";
  const Row rows[] = {
      {"empty file", "", {}},
      {"one line", "a\n", {"a\n"}},
      {"no final line end", "a\nb", {"a\n", "b"}},
      {"empty lines", "\n\n", {"\n", "\n"}},
      {"nul is ordinary",
       std::string("a\0b\n\0", 5),
       {std::string("a\0b\n", 4), std::string(1, '\0')}},
      {"cr lf", "a\r\nb\r\n", {"a" + kCrlfEnd, "b" + kCrlfEnd}},
      {"lone cr stays", "a\rb\r", {"a\rb\r"}},
      {"ctrl-z is ordinary",
       "a\x1a"
       "b\nc\n",
       {"a\x1a"
        "b\n",
        "c\n"}},
      {"long line whole", kLong + "\nend\n", {kLong + "\n", "end\n"}},
      {"long last line", "a\n" + kLong, {"a\n", kLong}},
  };
  for (const std::size_t block :
       {std::size_t{1}, std::size_t{3}, std::size_t{4096}, kIoBlockSize}) {
    for (const Row& r : rows) {
      EXPECT_EQ(r.want, read_lines(r.in, block)) << r.name << ", block " << block;
    }
  }
}

// Bytes as read: a CR LF stays two bytes on every system, cut in any block.
TEST(LineReader, BytesAsReadKeepCrLf) {
  for (const std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
    TempFile file("a\r\nb\r\n\r\n");
    LineReader reader(file.fd(), block, 0, true);
    Lines lines;
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);
    EXPECT_EQ((Lines{"a\r\n", "b\r\n", "\r\n"}), lines) << "block " << block;
  }
}

// The hint sizes the first buffer only: a file larger than it said (one that
// grew), a hint of 0 for a file that is not empty (a pipe, a /proc file), or a
// last line across the first buffer's end must still be read whole.
TEST(LineReader, ReadsToTheEndWhateverTheSizeHint) {
  const std::string kLong(5000, 'y');
  const Row rows[] = {
      {"empty file", "", {}},
      {"one line", "a\n", {"a\n"}},
      {"no final line end", "a\nbc", {"a\n", "bc"}},
      {"last line across the first buffer's end", "ab\n" + kLong + "\n", {"ab\n", kLong + "\n"}},
      {"long last line without an end", "ab\n" + kLong, {"ab\n", kLong}},
      {"many short lines", std::string(3000, '\n'), Lines(3000, "\n")},
  };
  for (const Row& r : rows) {
    const std::size_t size = r.in.size();
    for (const std::size_t hint : {std::size_t{0}, std::size_t{1}, std::size_t{4}, size / 2,
                                   size == 0 ? 0 : size - 1, size, size + 1, 10 * size + 10}) {
      for (const std::size_t block : {std::size_t{3}, std::size_t{4096}, kIoBlockSize}) {
        const std::string where =
            r.name + ", hint " + std::to_string(hint) + ", block " + std::to_string(block);
        EXPECT_EQ(r.want, read_lines(r.in, block, hint)) << where;
        EXPECT_EQ(joined(r.want), read_runs(r.in, block, hint)) << where;
      }
    }
  }
}

#ifndef _WIN32
// A /proc file states a size of 0 and holds text all the same. Not cmdline,
// which qemu-user serves from a file of its own, of the size it holds.
TEST(LineReader, ReadsAProcFileToItsEnd) {
  const int fd = platform::open_input(platform::ascii_path("/proc/self/status"));
  ASSERT_LE(0, fd);
  EXPECT_EQ(0U, platform::size_hint(fd));
  LineReader reader(fd, kIoBlockSize, platform::size_hint(fd));
  std::string all;
  std::string_view line;
  while (reader.next(line)) all.append(line);
  EXPECT_EQ(0, reader.error());
  EXPECT_NE(std::string::npos, all.find("\nPid:\t" + std::to_string(getpid()) + "\n")) << all;
  EXPECT_TRUE(platform::close_file(fd));
}
#endif

// The error is the system's own: a descriptor that is not open gives EBADF.
TEST(LineReader, ReportsAReadError) {
  platform::init_runtime();
  LineReader reader(-1);
  std::string_view line;
  EXPECT_FALSE(reader.next(line));
  EXPECT_EQ(EBADF, reader.error());
}

}  // namespace
