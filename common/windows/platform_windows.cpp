#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform.h"
#include "platform_windows_detail.h"
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace platform {
namespace {

void ignore_invalid_parameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {
}

// Windows opens no directory as a file and says only "access denied"; the
// system's text for what the path is says more.
int refused_open(const Path& path) {
  if (errno == EACCES) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      errno = EISDIR;
  }
  return -1;
}

// Taken by the run while it changes what an interrupt does, and by the console
// handler for good: the process ends while the handler holds it.
SRWLOCK interrupt_lock = SRWLOCK_INIT;
void (*interrupt_action)() = nullptr;
volatile LONG cleaning_up = 0;

// Runs on a thread of its own. Returning FALSE lets the system's own handler
// end the process.
BOOL WINAPI on_console_event(DWORD event) {
  if (!console_event_ends_run(event)) return FALSE;
  AcquireSRWLockExclusive(&interrupt_lock);
  InterlockedExchange(&cleaning_up, 1);
  interrupt_action();
  return FALSE;
}

// The C runtime's mapping, but for the full disk: it leaves ERROR_HANDLE_DISK_FULL
// as EINVAL.
int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NOT_ENOUGH_QUOTA:
      return ENOMEM;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    default:
      // From a write-protected disk to a sharing violation.
      return error >= ERROR_WRITE_PROTECT && error <= ERROR_SHARING_BUFFER_EXCEEDED ? EACCES
                                                                                    : EINVAL;
  }
}

// UTF-8 in UTF-16; a byte that is no UTF-8 becomes U+FFFD.
std::wstring wide_text(std::string_view utf8) {
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  (void)MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
  return wide;
}

HANDLE os_handle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The runtime's reads and writes take an unsigned count.
unsigned clamp_count(std::size_t size) {
  return static_cast<unsigned>(size < INT_MAX ? size : INT_MAX);
}

}  // namespace

void init_runtime() { _set_invalid_parameter_handler(ignore_invalid_parameter); }

void print_utf8(std::string_view text) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode) == 0) {
    (void)std::fwrite(text.data(), 1, text.size(), stdout);
    return;
  }
  (void)std::fflush(stdout);
  const std::wstring wide = wide_text(text);
  DWORD written = 0;
  (void)WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

// The system makes the narrow arguments from the wide command line with this
// same conversion, best-fit letters and default character included.
std::string narrow_argument(const Path& arg) {
  const int n = WideCharToMultiByte(CP_ACP, 0, arg.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string text(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, arg.c_str(), -1, text.data(), n, nullptr, nullptr);
  text.resize(static_cast<std::size_t>(n - 1));
  return text;
}

std::string console_name(const Path& arg) { return narrow_argument(arg); }

// A program without a long-path manifest gets a path of MAX_PATH characters or
// more opened only in the \\?\ form, which the system takes as it stands: so it
// is made from the full path, absolute, with '\' separators and no "." or "..".
Path extended_length_path(const Path& path) {
  // A path in the system's own namespaces is taken as given.
  if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) return path;
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  // A path the system cannot resolve is left for the open to refuse.
  if (size == 0) return path;
  Path full(size, L'\0');
  const DWORD n = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (n == 0 || n >= size || n < MAX_PATH) return path;
  full.resize(n);
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// Shared for deletion too: a run writing the file holds it with DELETE access,
// which refuses any other open that does not share it, before the lock could
// say who holds it.
int open_input(const Path& path) {
  const Path name = extended_length_path(path);
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd >= 0) return fd;
    CloseHandle(file);
  }
  // The runtime's own open, whose errno says why.
  const int fd = _wopen(name.c_str(), _O_RDONLY | _O_BINARY);
  return fd >= 0 ? fd : refused_open(name);
}

long long read_some(int fd, char* buf, std::size_t size) {
  return _read(fd, buf, clamp_count(size));
}

// Through the system, not the runtime: a write that the disk took only part of
// returns that part, where wine's runtime fails it with EINVAL.
long long write_some(int fd, const char* buf, std::size_t size) {
  DWORD written = 0;
  if (WriteFile(os_handle(fd), buf, clamp_count(size), &written, nullptr) == 0) {
    (void)failed_with_system_error();
    return -1;
  }
  return written;
}

bool close_file(int fd) { return _close(fd) == 0; }

bool failed_with_system_error() {
  errno = errno_of(GetLastError());
  return false;
}

bool interrupt_under_way() { return cleaning_up != 0; }

const char* error_text(int err) {
  if (err == kHeldByAnotherProgram) return "Another program has the file open";
  return std::strerror(err);
}

bool console_event_ends_run(unsigned long event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return true;
    default:
      return false;
  }
}

void handle_interrupts(void (*on_interrupt)()) {
  interrupt_action = on_interrupt;
  (void)SetConsoleCtrlHandler(on_console_event, TRUE);
}

void hold_interrupts() { AcquireSRWLockExclusive(&interrupt_lock); }

void release_interrupts() { ReleaseSRWLockExclusive(&interrupt_lock); }

std::size_t size_hint(int fd) {
  struct _stat64 st {};
  if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFREG) == 0 || st.st_size < 0) return 0;
  return static_cast<std::size_t>(st.st_size);
}

bool executable_dir(Path& dir) {
  // Paths may exceed MAX_PATH; grow until the whole name fits.
  Path path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return false;
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t cut = path.find_last_of(L"\\/");
  if (cut == Path::npos) return false;
  dir = path.substr(0, cut + 1);
  return true;
}

std::vector<Path> settings_folders(std::string_view /*project*/) {
  std::vector<Path> folders;
  Path dir;
  if (executable_dir(dir)) folders.push_back(dir);
  return folders;
}

}  // namespace platform
