#include "line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_file.h"

namespace {

// Every line the reader hands out, read with the given block size.
std::vector<std::string> read_lines(const std::string& bytes, std::size_t block_size) {
  TempFile file(bytes);
  LineReader reader(file.fd(), block_size);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.next(line)) lines.emplace_back(line);
  EXPECT_EQ(0, reader.error());
  return lines;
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
       {std::size_t{1}, std::size_t{3}, std::size_t{4096}, platform::kIoBlockSize}) {
    for (const Row& r : rows) {
      EXPECT_EQ(r.want, read_lines(r.in, block)) << r.name << ", block " << block;
    }
  }
}

TEST(LineReader, ReportsAReadError) {
  platform::init_runtime();
  LineReader reader(-1);
  std::string_view line;
  EXPECT_FALSE(reader.next(line));
  EXPECT_NE(0, reader.error());
}

}  // namespace
