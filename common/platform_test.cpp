#include "platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "scoped_env.h"
#include "temp_dir.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform_windows_detail.h"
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

#ifndef _WIN32
// The user's folder comes from the environment alone, ahead of the executable's.
TEST(Platform, SettingsFoldersPutTheUsersBeforeTheExecutables) {
  platform::Path exe;
  ASSERT_TRUE(platform::executable_dir(exe));
  const struct {
    const char *name, *xdg_config_home, *home;
    const char* users;  // the user's folder, before the executable's; null: none
  } rows[] = {
      {"XDG_CONFIG_HOME set", "/x/conf", "/h", "/x/conf/proj/"},
      {"XDG_CONFIG_HOME set, HOME unset", "/x/conf", nullptr, "/x/conf/proj/"},
      {"XDG_CONFIG_HOME unset", nullptr, "/h", "/h/.config/proj/"},
      {"XDG_CONFIG_HOME empty", "", "/h", "/h/.config/proj/"},
      {"XDG_CONFIG_HOME relative", "x/conf", "/h", "/h/.config/proj/"},
      {"HOME unset", nullptr, nullptr, nullptr},
      {"HOME empty", nullptr, "", nullptr},
      {"HOME relative", "", "h", nullptr},
  };
  for (const auto& r : rows) {
    const ScopedEnv xdg("XDG_CONFIG_HOME", r.xdg_config_home);
    const ScopedEnv home("HOME", r.home);
    const std::vector<std::string> want =
        r.users != nullptr ? std::vector<std::string>{r.users, exe} : std::vector<std::string>{exe};
    EXPECT_EQ(want, platform::settings_folders("proj")) << r.name;
  }
}
#else
// The .zip is a portable folder: whatever the environment says.
TEST(Platform, SettingsFoldersAreTheExecutablesAlone) {
  platform::Path exe;
  ASSERT_TRUE(platform::executable_dir(exe));
  const ScopedEnv xdg("XDG_CONFIG_HOME", "C:\\conf");
  const ScopedEnv home("HOME", "C:\\home");
  EXPECT_EQ(std::vector<platform::Path>{exe}, platform::settings_folders("proj"));
}
#endif

// Removes a file, by a name of any length.
bool remove_name(const platform::Path& name) {
#ifdef _WIN32
  return DeleteFileW(platform::extended_length_path(name).c_str()) != 0;
#else
  return std::filesystem::remove(name);
#endif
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
  EXPECT_TRUE(remove_name(name));
  return back;
}

// Files are opened in binary mode: no CR LF translation, and a Ctrl-Z byte does
// not end the input on Windows. LineReader and OutputFile do the line ends.
TEST(Platform, FilesHoldEveryByteAsWritten) {
  const std::string bytes(
      "a\r\nb\x1a"
      "c\n\x1a\0z",
      10);
  const TempDir dir;
  EXPECT_EQ(bytes, round_trip(dir.path("bytes.txt"), bytes));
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

// The name may lead to another file by the time the output is discarded: a run
// removes only the file it opened, never one that took its name since.
TEST(Platform, DiscardingLeavesAFileThatTookTheOutputsName) {
  const TempDir dir;
  const platform::Path name = dir.path("discard.srt");
  const platform::Path moved = dir.path("moved.srt");
  platform::Output out;
  ASSERT_GE(platform::open_output(name, out), 0);
  EXPECT_TRUE(out.created);
  ASSERT_TRUE(platform::close_file(out.fd));
  std::filesystem::rename(name, moved);
  platform::Output other;
  ASSERT_GE(platform::open_output(name, other), 0);
  ASSERT_TRUE(platform::write_all(other.fd, "other run\n", 10));
  ASSERT_TRUE(platform::close_file(other.fd));

  out.fd = -1;
  EXPECT_FALSE(platform::remove_output(out));
  EXPECT_TRUE(std::filesystem::exists(name));
}

TEST(Platform, DiscardingRemovesTheOutputOpened) {
  const TempDir dir;
  const platform::Path name = dir.path("discarded.srt");
  for (const bool existed : {false, true}) {
    if (existed) {
      platform::Output made;
      ASSERT_GE(platform::open_output(name, made), 0);
      ASSERT_TRUE(platform::close_file(made.fd));
    }
    platform::Output out;
    ASSERT_GE(platform::open_output(name, out), 0);
    EXPECT_EQ(!existed, out.created);
    ASSERT_TRUE(platform::write_all(out.fd, "cut", 3));
    EXPECT_TRUE(platform::remove_output(out));
    EXPECT_TRUE(platform::close_file(out.fd));
    EXPECT_FALSE(std::filesystem::exists(name)) << "existed " << existed;
  }
}

// Runs keep apart through the one byte: a writer alone, readers together. A
// second open of the file stands for another run, on both systems.
TEST(Platform, LocksKeepAWriterApartFromEveryOtherRun) {
  const TempDir dir;
  const platform::Path name = dir.file("locked.srt", "old");
  using platform::Lock;
  const struct {
    bool first_writes, second_writes;
    Lock second;
  } rows[] = {
      {true, true, Lock::in_use},
      {true, false, Lock::in_use},
      {false, true, Lock::in_use},
      {false, false, Lock::held},
  };
  auto lock = [](int fd, bool writes) {
    return writes ? platform::lock_for_writing(fd) : platform::lock_for_reading(fd);
  };
  auto open_as = [&](bool writes) {
    platform::Output out;
    return writes ? platform::open_output(name, out) : platform::open_input(name);
  };
  for (const auto& r : rows) {
    const platform::OpenFile first(open_as(r.first_writes));
    const platform::OpenFile second(open_as(r.second_writes));
    ASSERT_EQ(Lock::held, lock(first.fd(), r.first_writes));
    EXPECT_EQ(r.second, lock(second.fd(), r.second_writes))
        << r.first_writes << " then " << r.second_writes;
  }
  // The lock goes with the descriptor: the next run takes it.
  const platform::OpenFile next(open_as(true));
  EXPECT_EQ(Lock::held, platform::lock_for_writing(next.fd()));
}

// The name must still lead to the file opened: another run may have removed
// it, or put another file in its place, since.
TEST(Platform, StillNamedOnlyWhileTheNameLeadsToTheOpenFile) {
  const TempDir dir;
  const platform::Path name = dir.file("out.srt", "old");
  platform::Output out;
  const platform::OpenFile kept(platform::open_output(name, out));
  ASSERT_GE(kept.fd(), 0);
  EXPECT_TRUE(platform::still_named(name, kept.fd()));
  std::filesystem::remove(name);
#ifdef _WIN32
  // Windows marks the file for deletion and keeps its name until the last
  // handle closes; wine shows neither to the process that holds it.
  if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr) {
    GTEST_SKIP() << "wine shows no pending deletion to the file's holder";
  }
#endif
  EXPECT_FALSE(platform::still_named(name, kept.fd()));
#ifndef _WIN32
  (void)dir.file("out.srt", "new");
  EXPECT_FALSE(platform::still_named(name, kept.fd()));
  platform::Output again;
  const platform::OpenFile replaced(platform::open_output(name, again));
  EXPECT_TRUE(platform::still_named(name, replaced.fd()));
#endif
}

// Windows refuses to open a directory as a file with "access denied"; both
// systems say what it is instead.
TEST(Platform, ADirectoryIsNeitherInputNorOutput) {
  const TempDir temp;
  const platform::Path dir = temp.path("dir.srt");
  ASSERT_TRUE(std::filesystem::create_directory(dir));
  errno = 0;
  EXPECT_EQ(-1, platform::open_input(dir));
  EXPECT_EQ(EISDIR, errno);
  errno = 0;
  EXPECT_EQ(-1, open_output(dir));
  EXPECT_EQ(EISDIR, errno);
}

#ifndef _WIN32
// Whether the C library reads the current locale's character set: past ASCII,
// Latin-1 and UTF-8 it needs a gconv module, of which Debian's cross C
// libraries, under qemu-user, hold none but i386's.
bool converts(const char* locale) {
  std::mbstate_t state{};
  wchar_t wc = 0;
  // A letter, or the first byte of a character, in each of the suite's sets.
  return std::string_view(locale) == "C" ||
         std::mbrtowc(&wc, "\xe0", 1, &state) != static_cast<std::size_t>(-1);
}

// The bytes ls -q hides, and beyond ASCII what the locale's character set
// makes a control; a valid UTF-8 name in any script shows as it is in UTF-8.
TEST(Platform, ConsoleNameShowsControlCharactersAsQuestionMarks) {
  const struct {
    const char* locale;
    std::string name, shown;
  } rows[] = {
      {"C", "talk.txt", "talk.txt"},
      {"C", "a\x1b[2J.txt", "a?[2J.txt"},
      {"C", "\x1b]2;title\x07.txt", "?]2;title?.txt"},
      {"C", "two\nlines\r.txt", "two?lines?.txt"},
      {"C", "\x01\x1f\x7f \x20~", "???  ~"},
      {"C",
       "csi \x9b"
       "2J, \xc2\x9b, \xe9\x95\xb7, \x80\xa0\xff",
       "csi ?2J, \xc2?, \xe9?\xb7, ?\xa0\xff"},
      {"C.UTF-8", "a\x1b[2J\x7f", "a?[2J?"},
      {"C.UTF-8",
       "csi \xc2\x9b"
       "2J \xc2\x80\xc2\x9f\xc2\xa0",
       "csi ?2J ??\xc2\xa0"},
      {"C.UTF-8", "\xe9\x95\xb7 \xf0\x9f\x8e\xac \xd7\x90",
       "\xe9\x95\xb7 \xf0\x9f\x8e\xac \xd7\x90"},
      {"C.UTF-8", "raw \x9b \x80\xff", "raw \x9b \x80\xff"},
      {"en_US.ISO-8859-1", "\x85\x9b\xe9\xa0", "??\xe9\xa0"},
      {"ru_RU.CP1251", "\x80\x9f\x98\xe0", "\x80\x9f?\xe0"},
      // Half-width katakana (8E xx) and kanji hold bytes of 0x80 to 0x9F.
      {"ja_JP.EUC-JP", "\x8e\xb1\x8e\xdd \xb4\xc1", "\x8e\xb1\x8e\xdd \xb4\xc1"},
      {"ja_JP.EUC-JP",
       "a\x1b[2J \x9b"
       "2J \x8e",
       "a?[2J ?2J ?"},
  };
  const std::string before = std::setlocale(LC_ALL, nullptr);
  std::string unconverted;
  for (const auto& r : rows) {
    ASSERT_NE(nullptr, std::setlocale(LC_ALL, r.locale))
        << r.locale << ": not made by make_locales";
    if (!converts(r.locale)) {
      unconverted += std::string(" ") + r.locale;
      continue;
    }
    EXPECT_EQ(r.shown, platform::console_name(r.name)) << r.locale << ": " << r.name;
  }
  (void)std::setlocale(LC_ALL, before.c_str());
  if (!unconverted.empty()) GTEST_SKIP() << "no gconv module for" << unconverted;
}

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

// An inode number is unique on its file system only: the roots of /proc, /sys
// and /dev are each inode 1, each on a file system of its own.
TEST(Platform, SameFileTellsFilesApartByDeviceAndInode) {
  const OpenDir proc("/proc");
  const OpenDir proc_again("/proc");
  ASSERT_LE(0, proc.fd);
  ASSERT_LE(0, proc_again.fd);
  struct stat proc_st {};
  ASSERT_EQ(0, fstat(proc.fd, &proc_st));
  EXPECT_TRUE(platform::same_file(proc.fd, proc_again.fd));
  // A system in a chroot may have some of them only as empty folders.
  for (const char* other : {"/sys", "/dev", "/dev/pts", "/dev/shm"}) {
    const OpenDir dir(other);
    struct stat st {};
    if (dir.fd < 0 || fstat(dir.fd, &st) != 0 || st.st_ino != proc_st.st_ino ||
        st.st_dev == proc_st.st_dev) {
      continue;
    }
    EXPECT_FALSE(platform::same_file(proc.fd, dir.fd)) << other;
    return;
  }
  GTEST_SKIP() << "no file system here whose root has /proc's inode number";
}
#endif

#ifdef _WIN32
const char kConsoleLine[] = "長さ 2.330 間隔 0.550 秒\n";

// Everything until the writing end closes.
std::string read_to_end(HANDLE pipe) {
  std::string all;
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0) all.append(buf, n);
  return all;
}

// To a pipe, standard output in text mode as the tools have it: the bytes, each
// '\n' as CR LF, in order with what the C stream held before.
TEST(Platform, Utf8TextToAPipeIsItsBytes) {
  int fds[2];
  ASSERT_EQ(0, _pipe(fds, 4096, _O_TEXT));
  (void)std::fflush(stdout);
  const int saved = _dup(1);
  const HANDLE saved_handle = GetStdHandle(STD_OUTPUT_HANDLE);
  ASSERT_EQ(0, _dup2(fds[1], 1));
  ASSERT_TRUE(SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1))));
  std::printf("before ");
  platform::print_utf8(kConsoleLine);
  (void)std::fflush(stdout);
  ASSERT_TRUE(SetStdHandle(STD_OUTPUT_HANDLE, saved_handle));
  ASSERT_EQ(0, _dup2(saved, 1));
  EXPECT_EQ(0, _close(saved));
  EXPECT_EQ(0, _close(fds[1]));
  EXPECT_EQ("before 長さ 2.330 間隔 0.550 秒\r\n",
            read_to_end(reinterpret_cast<HANDLE>(_get_osfhandle(fds[0]))));
  EXPECT_EQ(0, _close(fds[0]));
}

// To a console, the characters themselves whatever its code page: the helper
// prints kConsoleLine through print_utf8 on a pseudo console set to code page
// 1252, which sends what it shows as UTF-8.
TEST(Platform, Utf8TextToAConsoleShowsItsCharacters) {
  HANDLE in_read = nullptr;
  HANDLE in_write = nullptr;
  HANDLE out_read = nullptr;
  HANDLE out_write = nullptr;
  ASSERT_TRUE(CreatePipe(&in_read, &in_write, nullptr, 0));
  ASSERT_TRUE(CreatePipe(&out_read, &out_write, nullptr, 0));
  HPCON console = nullptr;
  ASSERT_EQ(S_OK, CreatePseudoConsole({80, 25}, in_read, out_write, 0, &console));
  SIZE_T size = 0;
  (void)InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> attributes(size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  ASSERT_TRUE(InitializeProcThreadAttributeList(list, 1, 0, &size));
  ASSERT_TRUE(UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console,
                                        sizeof console, nullptr, nullptr));
  platform::Path helper;
  ASSERT_TRUE(platform::executable_dir(helper));
  helper += L"console_print_helper.exe";
  std::wstring command = L"\"" + helper + L"\"";
  STARTUPINFOEXW start{};
  start.StartupInfo.cb = sizeof start;
  start.StartupInfo.dwFlags = STARTF_USESTDHANDLES;  // none of this test's own handles
  start.lpAttributeList = list;
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW(helper.c_str(), command.data(), nullptr, nullptr, FALSE,
                             EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &start.StartupInfo,
                             &child));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.hProcess, 60000));
  DWORD status = 1;
  EXPECT_TRUE(GetExitCodeProcess(child.hProcess, &status));
  EXPECT_EQ(0U, status);
  ClosePseudoConsole(console);
  DeleteProcThreadAttributeList(list);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  CloseHandle(out_write);
  CloseHandle(in_read);
  const std::string shown = read_to_end(out_read);
  CloseHandle(out_read);
  CloseHandle(in_write);
  EXPECT_NE(std::string::npos, shown.find("長さ 2.330 間隔 0.550 秒")) << shown;
}

// Every event that would end the process cleans up first: wine can send only
// Ctrl-C, so the choice for the others is checked here.
TEST(Platform, ConsoleEventsThatEndTheRunCleanUp) {
  const struct {
    unsigned long event;
    bool ends;
  } rows[] = {
      {CTRL_C_EVENT, true},
      {CTRL_BREAK_EVENT, true},
      {CTRL_CLOSE_EVENT, true},
      {CTRL_LOGOFF_EVENT, true},
      {CTRL_SHUTDOWN_EVENT, true},
      {3, false},
      {4, false},
      {7, false},
  };
  for (const auto& row : rows) EXPECT_EQ(row.ends, platform::console_event_ends_run(row.event));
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
  const TempDir temp;
  std::vector<std::wstring> dirs{temp.path("long")};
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
  const TempDir dir;
  const platform::Path name = dir.path("held.srt");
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
}
#endif

}  // namespace
