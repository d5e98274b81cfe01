#include "platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The output as the tools open it, whether or not it exists.
int open_output(const platform::Path& path) {
  platform::Output out;
  return platform::open_output(path, out);
}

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

// Writes the bytes to a new file of that name, reads them back and removes it.
std::string round_trip(const platform::Path& name, const std::string& bytes) {
  const int out = open_output(name);
  EXPECT_GE(out, 0);
  if (out < 0) return {};
  EXPECT_TRUE(platform::write_all(out, bytes.data(), bytes.size()));
  EXPECT_TRUE(platform::close_file(out));
  const int in = platform::open_input(name);
  EXPECT_GE(in, 0);
  if (in < 0) return {};
  std::string back;
  char buf[64];
  long long n = 0;
  while ((n = platform::read_some(in, buf, sizeof buf)) > 0)
    back.append(buf, static_cast<std::size_t>(n));
  EXPECT_EQ(0, n);
  EXPECT_TRUE(platform::close_file(in));
  EXPECT_TRUE(platform::remove_file(name));
  return back;
}

// Files are opened in binary mode: no CR LF translation, and a Ctrl-Z byte does
// not end the input on Windows. LineReader and OutputFile do the line ends.
TEST(Platform, FilesHoldEveryByteAsWritten) {
  const std::string bytes(
      "a\r\nb\x1a"
      "c\n\x1a\0z",
      10);
  EXPECT_EQ(bytes, round_trip(platform::ascii_path("platform_test_bytes.txt"), bytes));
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

// Windows refuses to open a directory as a file with "access denied"; both
// systems say what it is instead.
TEST(Platform, ADirectoryIsNeitherInputNorOutput) {
  const platform::Path dir = platform::ascii_path("platform_test_dir.srt");
  ASSERT_TRUE(std::filesystem::create_directory(dir));
  errno = 0;
  EXPECT_EQ(-1, platform::open_input(dir));
  EXPECT_EQ(EISDIR, errno);
  errno = 0;
  EXPECT_EQ(-1, open_output(dir));
  EXPECT_EQ(EISDIR, errno);
  EXPECT_TRUE(std::filesystem::remove(dir));
}

#ifndef _WIN32
// A directory open for the length of a test.
class OpenDir {
 public:
  explicit OpenDir(const char* path) : fd(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~OpenDir() {
    if (fd >= 0) (void)close(fd);
  }
  OpenDir(const OpenDir&) = delete;
  OpenDir& operator=(const OpenDir&) = delete;
  const int fd;
};

// An inode number is unique on its file system only: /proc and /sys are both
// inode 1, each on a file system of its own.
TEST(Platform, SameFileTellsFilesApartByDeviceAndInode) {
  const OpenDir proc("/proc");
  const OpenDir proc_again("/proc");
  const OpenDir sys("/sys");
  ASSERT_LE(0, proc.fd);
  ASSERT_LE(0, proc_again.fd);
  ASSERT_LE(0, sys.fd);
  struct stat proc_st {};
  struct stat sys_st {};
  ASSERT_EQ(0, fstat(proc.fd, &proc_st));
  ASSERT_EQ(0, fstat(sys.fd, &sys_st));
  ASSERT_EQ(proc_st.st_ino, sys_st.st_ino);
  ASSERT_NE(proc_st.st_dev, sys_st.st_dev);
  EXPECT_FALSE(platform::same_file(proc.fd, sys.fd));
  EXPECT_TRUE(platform::same_file(proc.fd, proc_again.fd));
}
#endif

#ifdef _WIN32
// msvcrt.dll refuses this locale; the universal C runtime takes it and then
// puts UTF-8 texts on the console.
TEST(Platform, RuntimeTakesTheUtf8Locale) {
  EXPECT_NE(nullptr, std::setlocale(LC_CTYPE, ".utf8"));
  EXPECT_EQ(4, static_cast<int>(MB_CUR_MAX));
  std::setlocale(LC_CTYPE, "C");
}

std::wstring current_dir() {
  std::wstring dir(GetCurrentDirectoryW(0, nullptr), L'\0');
  dir.resize(GetCurrentDirectoryW(static_cast<DWORD>(dir.size()), dir.data()));
  return dir;
}

// Whether the full path fits in MAX_PATH with its terminator decides the form.
TEST(Platform, ExtendedLengthPathOnlyForPathsBeyondMaxPath) {
  const std::wstring fits = L"C:\\" + std::wstring(256, L'f');
  const std::wstring beyond = L"C:\\" + std::wstring(257, L'g');
  EXPECT_EQ(fits, platform::extended_length_path(fits));
  EXPECT_EQ(L"\\\\?\\" + beyond, platform::extended_length_path(beyond));
}

TEST(Platform, ExtendedLengthPathIsTheFullPathWithBackslashes) {
  const std::wstring dir = current_dir();
  const std::wstring part(100, L'p');
  const std::wstring tail = part + L"\\" + part + L"\\" + part + L".srt";
  const struct {
    std::wstring path;
    std::wstring want;
  } rows[] = {
      {L"short.srt", L"short.srt"},
      {L"C:/clips/a.srt", L"C:/clips/a.srt"},
      {L"\\\\server\\share\\a.srt", L"\\\\server\\share\\a.srt"},
      {part + L"/" + part + L"/" + part + L".srt", L"\\\\?\\" + dir + L"\\" + tail},
      {L"x/../" + part + L"\\.\\" + part + L"\\" + part + L".srt", L"\\\\?\\" + dir + L"\\" + tail},
      {L"C:\\" + tail, L"\\\\?\\C:\\" + tail},
      {L"C:/" + part + L"/" + part + L"/" + part + L".srt", L"\\\\?\\C:\\" + tail},
      {L"\\\\server\\share\\" + tail, L"\\\\?\\UNC\\server\\share\\" + tail},
      {L"//server/share/" + part + L"/" + part + L"/" + part + L".srt",
       L"\\\\?\\UNC\\server\\share\\" + tail},
      {L"\\\\?\\C:\\" + part + L"\\..\\" + tail, L"\\\\?\\C:\\" + part + L"\\..\\" + tail},
  };
  for (const auto& row : rows) EXPECT_EQ(row.want, platform::extended_length_path(row.path));
}

// The whole life of an output file in folders far beyond MAX_PATH. Their names
// are of 表, whose form in code page 932 ends in the byte of '\'.
TEST(Platform, FilesBeyondMaxPathAreCreatedReadAndRemoved) {
  std::vector<std::wstring> dirs{L"platform_test_long"};
  for (int i = 0; i < 3; ++i) dirs.push_back(dirs.back() + L"\\" + std::wstring(120, L'\u8868'));
  for (const std::wstring& dir : dirs) {
    ASSERT_TRUE(CreateDirectoryW(platform::extended_length_path(dir).c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
  }
  EXPECT_EQ("cue\n", round_trip(dirs.back() + L"/a.srt", "cue\n"));
  for (auto dir = dirs.rbegin(); dir != dirs.rend(); ++dir)
    EXPECT_TRUE(RemoveDirectoryW(platform::extended_length_path(*dir).c_str()));
}

// A file another program holds without sharing is a real refusal, and stays
// "Permission denied".
TEST(Platform, AFileHeldByAnotherProgramIsRefusedAccess) {
  const platform::Path name = platform::ascii_path("platform_test_held.srt");
  const HANDLE held = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  errno = 0;
  EXPECT_EQ(-1, platform::open_input(name));
  EXPECT_EQ(EACCES, errno);
  errno = 0;
  EXPECT_EQ(-1, open_output(name));
  EXPECT_EQ(EACCES, errno);
  EXPECT_TRUE(CloseHandle(held));
  EXPECT_TRUE(platform::remove_file(name));
}
#endif

}  // namespace
