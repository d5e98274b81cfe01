#include "output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "line_ends.h"
#include "temp_file.h"

#ifndef _WIN32
#include <fcntl.h>
#endif

namespace {

TEST(OutputFile, WritesEveryByteInOrder) {
  const std::string big(3 * 1000 * 1000 + 7, 'b');
  struct Row {
    const char* name;
    std::vector<std::string> pieces;
  };
  const Row rows[] = {
      {"nothing", {}},
      {"small pieces", {"1\n", "00:00:00,000 --> 00:00:02,330\n", std::string("a\0b", 3), "\n\n"}},
      {"many small pieces", std::vector<std::string>(5000, "0123456789\n")},
      {"pieces larger than the buffer", {"head\n", big, "tail\n"}},
  };
  // The hint starts the buffer small (it grows) or at a whole block (0).
  for (const Row& r : rows) {
    for (const std::size_t block : {std::size_t{1}, std::size_t{16}, kIoBlockSize}) {
      for (const std::size_t hint : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
        TempFile file("");
        OutputFile out(file.fd(), block, hint);
        std::string all;
        for (const std::string& piece : r.pieces) {
          out.write(piece);
          all += piece;
        }
        EXPECT_TRUE(out.flush()) << r.name;
        EXPECT_EQ(on_disk(all), file.contents())
            << r.name << ", block " << block << ", hint " << hint;
      }
    }
  }
}

// Bytes formatted in place go out in order with written ones, each '\n' as
// write() puts it, whether the room is given (the buffer grows to it, or is
// written out to make it) or refused for not fitting a block.
TEST(OutputFile, TakesBytesFormattedInPlace) {
  const std::string pieces[] = {"1\n", std::string(40, 'r') + "\n\n", "w", "\n",
                                std::string(300, 'x')};
  for (const std::size_t block :
       {std::size_t{16}, std::size_t{64}, std::size_t{100}, kIoBlockSize}) {
    for (const std::size_t hint : {std::size_t{0}, std::size_t{1}}) {
      TempFile file("");
      OutputFile out(file.fd(), block, hint);
      std::string all;
      for (int round = 0; round < 40; ++round) {
        for (const std::string& piece : pieces) {
          all += piece;
          char* room = round % 3 == 0 ? nullptr : out.room(piece.size());
          if (room == nullptr) {
            out.write(piece);
            continue;
          }
          piece.copy(room, piece.size());
          out.commit(room + piece.size());
        }
      }
      EXPECT_TRUE(out.flush());
      EXPECT_EQ(on_disk(all), file.contents()) << "block " << block << ", hint " << hint;
    }
  }
}

#ifndef _WIN32
// Not opened as an output, which creates a missing name: /dev/full stays the machine's.
TEST(OutputFile, ReportsAFullDisk) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  OutputFile out(full);
  out.write("text\n");
  EXPECT_TRUE(out.ok());  // still buffered
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(ENOSPC, errno);
  EXPECT_TRUE(platform::close_file(full));
}
#endif

// A view of nothing may have a null pointer; the sanitizers see it reach memcpy.
TEST(OutputFile, TakesAnEmptyViewWithoutAPointer) {
  TempFile file("");
  OutputFile out(file.fd());
  out.write(std::string_view());
  out.write("a\n");
  out.write(std::string_view());
  EXPECT_TRUE(out.flush());
  EXPECT_EQ(on_disk("a\n"), file.contents());
}

// The first failure is the one reported, whatever came after it.
TEST(OutputFile, KeepsTheErrorOfTheFirstFailedWrite) {
  platform::init_runtime();
  OutputFile out(-1, 16);
  out.write("more than a quarter of the block\n");
  EXPECT_FALSE(out.ok());
  out.write("x");
  errno = 0;
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(EBADF, errno);
}

}  // namespace
