// The one interface behind which Windows and POSIX differ: the runtime's set-up,
// the console, raw file descriptors, the output's replacement, paths, the executable's
// folder and the folders of the settings, interrupts, and whether text files
// use CR LF line ends. Each system's side is a folder of its own: posix/ and
// windows/ hold its types (platform_system.h), platform_*.cpp and its entry.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform_system.h"

namespace platform {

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
// console that goes away (a closed pipe) fails its writes instead of ending the run,
// and on an x87 unit every operation on doubles rounds to double, as elsewhere.
void init_runtime();

// Prints UTF-8 text on standard output. A Windows console takes it in UTF-16,
// the C stream flushed first so that the order stays, so that it shows in any
// code page; a pipe or a file, and POSIX, get the bytes as they are.
void print_utf8(std::string_view text);

// A command-line argument as the runtime's narrow argument vector gives it: on
// Windows in the system's ANSI code page, a character it lacks replaced as the
// system replaces it. The tools judge the extension of this form.
std::string narrow_argument(const Path& arg);

// The narrow argument as the tools print it, each control character shown as
// '?' as ls -q shows it, so that a name cannot speak to the terminal. On POSIX
// that is 0x01 to 0x1F and 0x7F, and beyond ASCII what the locale makes a
// control: U+0080 to U+009F in UTF-8, the bytes 0x80 to 0x9F that a
// single-byte character set does not make a letter of, and in another
// multibyte set each control character and each byte that does not decode.
// Windows shows the name as it is.
std::string console_name(const Path& arg);

// What the errno of a failure means, as perror says it; no memory is taken, so
// that it can tell of memory that ran out. Windows says of an output that
// another program holds what the system's "access denied" does not.
const char* error_text(int err);

// Each returns -1 (or false) with errno set on failure.
int open_input(const Path& path);                          // a directory is refused with EISDIR
long long read_some(int fd, char* buf, std::size_t size);  // 0 at end of file
// The bytes the system took. An interrupt waits for a write to end, and no
// write follows the interrupt.
long long write_some(int fd, const char* buf, std::size_t size);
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

// A descriptor and its one owner: released by close(), whose result counts, or
// else when the owner goes.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) (void)close();
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  [[nodiscard]] int fd() const { return fd_; }
  bool close() { return close_file(release()); }
  // Hands the descriptor on to a new owner.
  int release() {
    const int released = fd_;
    fd_ = -1;
    return released;
  }

 private:
  int fd_;
};

// The folder of the run's files, opened once before the input: the input, the
// output and the new file beside it are reached through it, never again through
// a path that someone could change meanwhile. name receives the file's name in
// it. False with errno set.
bool open_folder(const Path& path, Folder& folder, Path& name);
int open_input(const Folder& folder, const Path& name);  // a directory is refused with EISDIR

// The output is written to a new file beside it and takes the output's name only
// once it is whole, so that until then the name holds what it held, whatever
// ends the run. A device or a pipe at the name is written in place instead.
//
// Finds what the output's name in folder leads to and refuses, with errno set,
// what may not be replaced: another user's link or pipe, a file the user may
// not write, one that the folder would not let the run replace, a directory or
// a socket.
bool find_output(const Folder& folder, const Path& name, Output& out);
// Whether the output found is that open file.
bool output_is(const Output& out, int fd);
// Makes the new file (or opens the device or pipe) that out.fd then holds; from
// then on an interrupt removes it. False with errno set, nothing made.
bool create_output(Output& out);
// Puts the whole new file under the output's name, replacing what was there,
// and closes it; called while interrupts wait. False with errno set, the name
// as it was: the new file is then the caller's to discard.
bool commit_output(Output& out);
// Removes the new file and closes it: the run has failed. From an interrupt too.
void discard_output(Output& out);

// Calls on_interrupt when the user or the system ends the run (POSIX: SIGINT,
// SIGTERM, SIGHUP or SIGQUIT, each only if not ignored at the start; Windows:
// Ctrl-C, Ctrl-Break, the console closed, log-off, shut-down), then lets the
// interrupt end the process as it would have. on_interrupt runs in a signal
// handler or on another thread: it may do only what discard_output does.
void handle_interrupts(void (*on_interrupt)());
// Between the two, an interrupt waits: the run is changing what on_interrupt does.
void hold_interrupts();
void release_interrupts();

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
