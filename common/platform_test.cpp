#include "platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
const char kSelf[] = "platform_test.exe";
#else
const char kSelf[] = "platform_test";
#endif

TEST(Platform, ExecutableDirHoldsTheRunningProgram) {
  platform::Path dir;
  ASSERT_TRUE(platform::executable_dir(dir));
  EXPECT_TRUE(dir.back() == '/' || dir.back() == '\\');
  const int fd = platform::open_input(dir + platform::ascii_path(kSelf));
  EXPECT_GE(fd, 0);
  EXPECT_TRUE(platform::close_file(fd));
}

// Files are opened in binary mode: no CR LF translation, and a Ctrl-Z byte does
// not end the input on Windows. LineReader and OutputFile do the line ends.
TEST(Platform, FilesHoldEveryByteAsWritten) {
  const std::string bytes(
      "a\r\nb\x1a"
      "c\n\x1a\0z",
      10);
  const platform::Path name = platform::ascii_path("platform_test_bytes.txt");
  const int out = platform::create_output(name);
  ASSERT_GE(out, 0);
  EXPECT_TRUE(platform::write_all(out, bytes.data(), bytes.size()));
  EXPECT_TRUE(platform::close_file(out));

  const int in = platform::open_input(name);
  ASSERT_GE(in, 0);
  std::string back;
  char buf[64];
  long long n = 0;
  while ((n = platform::read_some(in, buf, sizeof buf)) > 0)
    back.append(buf, static_cast<std::size_t>(n));
  EXPECT_EQ(0, n);
  EXPECT_TRUE(platform::close_file(in));
  EXPECT_TRUE(platform::remove_file(name));
  EXPECT_EQ(bytes, back);
}

TEST(Platform, ABadDescriptorIsAnErrorNotTheEndOfTheProcess) {
  platform::init_runtime();
  char c = 0;
  errno = 0;
  EXPECT_EQ(-1, platform::read_some(-1, &c, 1));
  EXPECT_EQ(EBADF, errno);
  EXPECT_FALSE(platform::close_file(-1));
  EXPECT_EQ(EBADF, errno);
}

#ifdef _WIN32
// msvcrt.dll refuses this locale; the universal C runtime takes it and then
// puts UTF-8 texts on the console.
TEST(Platform, RuntimeTakesTheUtf8Locale) {
  EXPECT_NE(nullptr, std::setlocale(LC_CTYPE, ".utf8"));
  EXPECT_EQ(4, static_cast<int>(MB_CUR_MAX));
  std::setlocale(LC_CTYPE, "C");
}

// A full path of 259 characters opens; from 260 on (MAX_PATH with its
// terminator) every path is refused as not found, as Windows refuses it.
TEST(Platform, RefusesPathsOfMaxPathCharacters) {
  char cwd[MAX_PATH];
  ASSERT_NE(nullptr, _getcwd(cwd, sizeof cwd));
  const std::size_t name_length = 259 - std::strlen(cwd) - 1;
  if (name_length < 2 || name_length > 254) GTEST_SKIP() << "no room in " << cwd;
  const std::string fits(name_length, 'f');
  const std::string too_long(name_length + 1, 'g');

  const int out = platform::create_output(platform::ascii_path(fits));
  EXPECT_GE(out, 0);
  EXPECT_TRUE(platform::close_file(out));
  EXPECT_TRUE(platform::remove_file(platform::ascii_path(fits)));

  errno = 0;
  EXPECT_EQ(-1, platform::create_output(platform::ascii_path(too_long)));
  EXPECT_EQ(ENOENT, errno);
  EXPECT_EQ(-1, platform::open_input(platform::ascii_path(too_long)));
}
#endif

}  // namespace
