// The one interface behind which Windows and POSIX differ: the runtime's set-up,
// the console, raw file descriptors, paths, the executable's folder and the
// folders of the settings, interrupts, and whether text files use CR LF line
// ends. platform_posix.cpp and platform_windows.cpp implement it;
// main_posix.cpp and main_windows.cpp are each system's entry.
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

// First thing in a run. On Windows a runtime function given an invalid argument
// (such as a closed descriptor) then returns its error value instead of ending
// the process. On POSIX a closed standard descriptor is opened on /dev/null, so
// that no file takes its number and console text never lands in a file, and a
// console that goes away (a closed pipe) fails its writes instead of ending the run.
void init_runtime();

// Prints UTF-8 text on standard output. A Windows console takes it in UTF-16,
// the C stream flushed first so that the order stays, so that it shows in any
// code page; a pipe or a file, and POSIX, get the bytes as they are.
void print_utf8(std::string_view text);

// A command-line argument as the runtime's narrow argument vector gives it: on
// Windows in the system's ANSI code page, a character it lacks replaced as the
// system replaces it. The tools judge the extension of this form.
std::string narrow_argument(const Path& arg);

// The narrow argument as the tools print it: on POSIX each control byte (0x01
// to 0x1F, 0x7F) shows as '?', as ls -q shows it, so that a name cannot speak
// to the terminal.
std::string console_name(const Path& arg);

#ifdef _WIN32
// The form in which Windows opens the path whatever its length: the path itself
// while its full form fits in MAX_PATH, else that full form as a \\?\ path.
Path extended_length_path(const Path& path);

// Whether a console control event ends the run: those that would end the
// process, so that the output is cleaned up first.
bool console_event_ends_run(unsigned long event);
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

// An open output file with what it takes to discard it later, from a signal
// handler or another thread too: all of it fixed when the file is opened.
struct Output {
  int fd = -1;
  bool created = false;           // the name led to no file
  Path target;                    // the file the name leads to, every link resolved
  unsigned long long device = 0;  // its identity
  unsigned long long inode = 0;
  bool deletable = false;  // Windows: opened so that it can be deleted through fd
};

// Opens the output for writing, creating it when there is none; an existing
// file keeps its bytes until empty_output(). On Windows it also opens a hidden
// or system file, which an open that truncates is refused. out is filled while
// interrupts wait, so that a handler sees all of it or none. The descriptor,
// or -1 with errno set.
int open_output(const Path& path, Output& out);
// Empties a regular file opened by open_output; a device or a pipe is left as it is.
bool empty_output(int fd);
// Removes the output while its name still leads to the regular file that was
// opened, emptied first when other names share it; a link on the way, a pipe
// or a device stays. Only async-signal-safe calls on POSIX: interrupts use it.
void discard_output(const Output& out);

// Calls on_interrupt when the user or the system ends the run (POSIX: SIGINT,
// SIGTERM, SIGHUP or SIGQUIT, each only if not ignored at the start; Windows:
// Ctrl-C, Ctrl-Break, the console closed, log-off, shut-down), then lets the
// interrupt end the process as it would have. on_interrupt runs in a signal
// handler or on another thread: it may do only what discard_output does.
void handle_interrupts(void (*on_interrupt)());
// Between the two, an interrupt waits: the run is changing what on_interrupt does.
void hold_interrupts();
void release_interrupts();

// True when both open descriptors lead to one file (any of its names or links).
bool same_file(int fd1, int fd2);
// The size of the open file as the system states it, for sizing buffers; 0 when
// it states none (a pipe, a device). Only a hint: a /proc file states 0, and a
// file may grow while it is read.
std::size_t size_hint(int fd);

// The folder of the running executable with its trailing separator.
bool executable_dir(Path& dir);

// Where a settings file of the named project is looked for, first to last, each
// folder with its trailing separator. POSIX: the user's own,
// $XDG_CONFIG_HOME/project/ or else $HOME/.config/project/ (an empty or relative
// value counts as unset), then the executable's folder. Windows: only the
// executable's folder, as the .zip is a portable folder.
std::vector<Path> settings_folders(std::string_view project);

}  // namespace platform
