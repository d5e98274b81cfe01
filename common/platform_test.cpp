#include "platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <iterator>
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

// The output at path as a run opens it: its folder held, what its name leads
// to found, the new file made. False with errno set.
bool open_output(const platform::Path& path, platform::Output& out) {
  platform::Folder folder;
  platform::Path name;
  return platform::open_folder(path, folder, name) && platform::find_output(folder, name, out) &&
         platform::create_output(out);
}

// Writes the bytes as a run writes its output, and commits it, or discards it
// where that fails.
bool write_output(const platform::Path& path, std::string_view bytes) {
  platform::Output out;
  if (!open_output(path, out)) return false;
  if (platform::write_all(out.fd, bytes.data(), bytes.size()) && platform::commit_output(out))
    return true;
  platform::discard_output(out);
  return false;
}

// The bytes of the named file, or "(none)".
std::string read_file(const platform::Path& name) {
  const int in = platform::open_input(name);
  if (in < 0) return "(none)";
  std::string back;
  char buf[64];
  long long n = 0;
  while ((n = platform::read_some(in, buf, sizeof buf)) > 0)
    back.append(buf, static_cast<std::size_t>(n));
  EXPECT_EQ(0, n);
  EXPECT_TRUE(platform::close_file(in));
  return back;
}

// The names in the folder, in order.
std::vector<platform::Path> names_in(const platform::Path& dir) {
  std::vector<platform::Path> names;
  std::filesystem::directory_iterator entries(dir);
  std::transform(begin(entries), end(entries), std::back_inserter(names),
                 [](const std::filesystem::directory_entry& entry) {
                   return entry.path().filename().native();
                 });
  std::sort(names.begin(), names.end());
  return names;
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
  EXPECT_TRUE(write_output(name, bytes));
  std::string back = read_file(name);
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

#ifndef _WIN32
// In a child of its own: closes the standard descriptors named, starts the
// runtime and ends with 0 when each is the null device and the next file
// opened takes none of the three numbers, so that no console text can land in
// the input or the output.
void start_with_closed(const std::vector<int>& closed) {
  for (const int fd : closed) (void)close(fd);
  platform::init_runtime();
  struct stat null {};
  if (stat("/dev/null", &null) != 0) std::_Exit(2);
  for (const int fd : closed) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || st.st_rdev != null.st_rdev) std::_Exit(3);
  }
  std::_Exit(platform::open_input(platform::ascii_path("/proc/self/exe")) > 2 ? 0 : 4);
}

TEST(PlatformDeathTest, ClosedStandardDescriptorsBecomeTheNullDevice) {
  if (std::getenv("QEMU_LD_PREFIX") != nullptr) {
    GTEST_SKIP() << "under qemu-user (7.2) the forked child of this test never ends";
  }
  for (const std::vector<int>& closed : {std::vector<int>{0}, {1}, {2}, {0, 1, 2}}) {
    EXPECT_EXIT(start_with_closed(closed), testing::ExitedWithCode(0), "")
        << closed.size() << " closed, the first " << closed[0];
  }
}
#endif

// Until the commit the name holds what it held, and nothing else stands beside
// it; after it the name holds the whole new bytes. A discarded output leaves
// the old one as it was.
TEST(Platform, TheOutputTakesItsNameOnlyWhenCommitted) {
  const struct {
    const char* name;
    bool existed, commits;
  } rows[] = {
      {"new, committed", false, true},
      {"new, discarded", false, false},
      {"replacing, committed", true, true},
      {"replacing, discarded", true, false},
  };
  for (const auto& r : rows) {
    const TempDir dir;
    const platform::Path name = dir.path("out.srt");
    if (r.existed) (void)dir.file("out.srt", "old");
    const std::string before = read_file(name);
    platform::Output out;
    ASSERT_TRUE(open_output(name, out)) << r.name;
    ASSERT_TRUE(platform::write_all(out.fd, "new", 3)) << r.name;
    EXPECT_EQ(before, read_file(name)) << r.name << ": before the commit";
    if (r.commits) {
      EXPECT_TRUE(platform::commit_output(out)) << r.name;
    } else {
      platform::discard_output(out);
    }
    EXPECT_EQ(r.commits ? "new" : before, read_file(name)) << r.name;
    const std::vector<platform::Path> left = r.existed || r.commits
                                                 ? std::vector{platform::ascii_path("out.srt")}
                                                 : std::vector<platform::Path>{};
    EXPECT_EQ(left, names_in(dir.path(""))) << r.name << ": nothing of the run's beside it";
  }
}

// The output's name leading to the input, by another name of its file, is told
// before anything is made.
TEST(Platform, OutputIsTellsTheInputByItsIdentity) {
  const TempDir dir;
  const platform::Path input = dir.file("in.srt", "x");
  (void)dir.file("other.srt", "x");
  std::filesystem::create_hard_link(input, dir.path("linked.srt"));
  const platform::OpenFile in(platform::open_input(input));
  for (const auto& [name, same] : {std::pair{"linked.srt", true}, std::pair{"other.srt", false},
                                   std::pair{"none.srt", false}}) {
    platform::Folder folder;
    platform::Path base;
    platform::Output out;
    ASSERT_TRUE(platform::open_folder(dir.path(name), folder, base));
    ASSERT_TRUE(platform::find_output(folder, base, out)) << name;
    EXPECT_EQ(same, platform::output_is(out, in.fd())) << name;
  }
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
  platform::Output out;
  EXPECT_FALSE(open_output(dir, out));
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

// The run's folder, and the output's, cannot be renamed while the run holds
// them, and are free again once it lets go.
TEST(Platform, TheFoldersAreHeldUntilTheRunLetsGo) {
  const TempDir temp;
  const platform::Path dir = temp.path("clips");
  const platform::Path moved = temp.path("moved");
  ASSERT_TRUE(std::filesystem::create_directory(dir));
  ASSERT_TRUE(write_output(dir + L"\\a.srt", "x"));
  {
    platform::Folder folder;
    platform::Path name;
    platform::Output out;
    ASSERT_TRUE(platform::open_folder(dir + L"\\a.srt", folder, name));
    ASSERT_TRUE(platform::find_output(folder, name, out));
    EXPECT_FALSE(MoveFileExW(dir.c_str(), moved.c_str(), 0));
  }
  EXPECT_TRUE(MoveFileExW(dir.c_str(), moved.c_str(), 0));
}

// An input that another program holds without sharing is a real refusal, and
// stays "Permission denied".
TEST(Platform, AFileHeldByAnotherProgramIsRefusedAccess) {
  const TempDir dir;
  const platform::Path name = dir.path("held.srt");
  const HANDLE held = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  errno = 0;
  EXPECT_EQ(-1, platform::open_input(name));
  EXPECT_EQ(EACCES, errno);
  EXPECT_TRUE(CloseHandle(held));
}

// Another program that holds the old output may keep the system from replacing
// it, as its sharing decides. Either way the name holds the old bytes or the
// whole new ones, a refusal says that another program has the file, and
// nothing of the run's is left beside it.
TEST(Platform, AnOutputHeldByAnotherProgramIsReplacedWholeOrKept) {
  const struct {
    const char* name;
    DWORD sharing;
    bool mapped;  // the holder's view of the file, its handle closed
  } rows[] = {
      {"shares nothing", 0, false},
      {"shares reading", FILE_SHARE_READ, false},
      {"shares reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {"shares reading, writing and deletion",
       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false},
      {"maps it", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
  };
  for (const auto& r : rows) {
    const TempDir dir;
    const platform::Path name = dir.file("out.srt", "old");
    HANDLE held = CreateFileW(name.c_str(), GENERIC_READ, r.sharing, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held) << r.name;
    HANDLE mapping = nullptr;
    const void* view = nullptr;
    if (r.mapped) {
      mapping = CreateFileMappingW(held, nullptr, PAGE_READONLY, 0, 0, nullptr);
      view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
      ASSERT_NE(nullptr, view) << r.name;
      EXPECT_TRUE(CloseHandle(held));
      held = mapping;
    }
    errno = 0;
    const bool replaced = write_output(name, "new");
    const std::string reason = replaced ? "" : platform::error_text(errno);
    if (view != nullptr) {
      EXPECT_TRUE(UnmapViewOfFile(view));
    }
    EXPECT_TRUE(CloseHandle(held));
    EXPECT_EQ(replaced ? "new" : "old", read_file(name)) << r.name;
    if (!replaced) {
      EXPECT_EQ("Another program has the file open", reason) << r.name;
    }
    EXPECT_EQ(std::vector{platform::ascii_path("out.srt")}, names_in(dir.path(""))) << r.name;
  }
}
#endif

}  // namespace
