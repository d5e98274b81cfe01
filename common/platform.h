// The one interface behind which Windows and POSIX differ: the runtime's set-up,
// raw file descriptors, paths, the executable's folder and the folders of the
// settings, and whether text files use CR LF line ends. platform_posix.cpp and
// platform_windows.cpp implement it.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

#ifdef _WIN32
// Files are opened in binary mode and LineReader/OutputFile translate CR LF
// themselves, so that a Ctrl-Z byte is ordinary data and nothing after it is lost.
inline constexpr bool kCrlfLineEnds = true;
// Windows names files in UTF-16: only the wide interfaces reach every name.
using PathChar = wchar_t;
#else
inline constexpr bool kCrlfLineEnds = false;
// POSIX names files in bytes.
using PathChar = char;
#endif

using Path = std::basic_string<PathChar>;

// A name the tools make up themselves (a suffix, "initsrt.txt"): ASCII only.
inline Path ascii_path(std::string_view ascii) {
  Path path(ascii.begin(), ascii.end());
  return path;
}

// Block size for file reads and writes, from bench/block_sizes.sh (linecue on
// 50 MB of text): 512 KiB to 2 MiB ran equally fast, 256 KiB 5% and 4 MiB 10%
// slower, 64 KiB a third slower; cueflat and cuenodeco, built alike, ran 2 to 7%
// slower on 200 MB of subtitles with 256 and 512 KiB. 1 MiB keeps the peak memory
// under 5 MB; the two buffers of 4 MiB take it past 11 MB.
inline constexpr std::size_t kIoBlockSize = std::size_t{1} << 20;

// First thing in a run. On Windows a runtime function given an invalid argument
// (such as a closed descriptor) then returns its error value instead of ending
// the process. On POSIX a closed standard descriptor is opened on /dev/null, so
// that no file takes its number and console text never lands in a file, and a
// console that goes away (a closed pipe) fails its writes instead of ending the run.
void init_runtime();

// A command-line argument as the runtime's narrow argument vector gives it: on
// Windows in the system's ANSI code page, a character it lacks replaced as the
// system replaces it. The tools print this form and judge its extension.
std::string narrow_argument(const Path& arg);

#ifdef _WIN32
// The form in which Windows opens the path whatever its length: the path itself
// while its full form fits in MAX_PATH, else that full form as a \\?\ path.
Path extended_length_path(const Path& path);
#endif

// Each returns -1 (or false) with errno set on failure.
int open_input(const Path& path);                          // a directory is refused with EISDIR
long long read_some(int fd, char* buf, std::size_t size);  // 0 at end of file
long long write_some(int fd, const char* buf, std::size_t size);  // the bytes the system took
bool close_file(int fd);

// Writes every byte, however many calls the system needs; false with errno set.
inline bool write_all(int fd, const char* buf, std::size_t size) {
  while (size > 0) {
    const long long n = write_some(fd, buf, size);
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    buf += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Opens the output for writing, creating it when there is none (created tells
// which); an existing file keeps its bytes until empty_output(). On Windows it
// also opens a hidden or system file, which an open that truncates is refused.
int open_output(const Path& path, bool& created);
// Empties a regular file opened by open_output; a device or a pipe is left as it is.
bool empty_output(int fd);
// True when both open descriptors lead to one file (any of its names or links).
bool same_file(int fd1, int fd2);
// The size of the open file as the system states it, for sizing buffers; 0 when
// it states none (a pipe, a device). Only a hint: a /proc file states 0, and a
// file may grow while it is read.
std::size_t size_hint(int fd);

// False when the file could not be removed.
bool remove_file(const Path& path);

// The last c in [begin, end), or null.
const char* find_last(const char* begin, const char* end, char c);

// The folder of the running executable with its trailing separator.
bool executable_dir(Path& dir);

// Where a settings file of the named project is looked for, first to last, each
// folder with its trailing separator. POSIX: the user's own,
// $XDG_CONFIG_HOME/project/ or else $HOME/.config/project/ (an empty or relative
// value counts as unset), then the executable's folder. Windows: only the
// executable's folder, as the .zip is a portable folder.
std::vector<Path> settings_folders(std::string_view project);

}  // namespace platform
