#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>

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

// Runs on a thread of its own. Returning FALSE lets the system's own handler
// end the process.
BOOL WINAPI on_console_event(DWORD event) {
  if (!console_event_ends_run(event)) return FALSE;
  AcquireSRWLockExclusive(&interrupt_lock);
  interrupt_action();
  return FALSE;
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

bool file_id(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
  return GetFileInformationByHandle(file, &info) != 0;
}

bool same_id(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// One byte far beyond any real size; see platform.h.
Lock lock_byte(int fd, DWORD flags) {
  const HANDLE file = os_handle(fd);
  if (GetFileType(file) != FILE_TYPE_DISK) return Lock::none;
  OVERLAPPED at{};
  at.OffsetHigh = 1u << 30;  // 2^62
  if (LockFileEx(file, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return Lock::held;
  // Any other failure is a file system that keeps no locks: runs there are
  // not kept apart.
  return GetLastError() == ERROR_LOCK_VIOLATION ? Lock::in_use : Lock::none;
}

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

// Not through the runtime, whose locks the interrupted thread may hold.
void print_error_now(std::string_view text) {
  DWORD written = 0;
  (void)WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                  &written, nullptr);
}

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

// The console handler runs beside this thread: it empties the output between
// two writes, and takes the lock for good, so that no write follows.
long long write_some(int fd, const char* buf, std::size_t size) {
  AcquireSRWLockShared(&interrupt_lock);
  const long long n = _write(fd, buf, clamp_count(size));
  ReleaseSRWLockShared(&interrupt_lock);
  return n;
}

bool close_file(int fd) { return _close(fd) == 0; }

int duplicate(int fd) { return _dup(fd); }

Lock lock_for_reading(int fd) { return lock_byte(fd, 0); }

Lock lock_for_writing(int fd) { return lock_byte(fd, LOCKFILE_EXCLUSIVE_LOCK); }

// Only a file on a disk is locked, and so only one is checked.
bool still_named(const Path& path, int fd) {
  if (GetFileType(os_handle(fd)) != FILE_TYPE_DISK) return true;
  FILE_STANDARD_INFO standard{};
  if (!GetFileInformationByHandleEx(os_handle(fd), FileStandardInfo, &standard, sizeof standard) ||
      standard.DeletePending) {
    return false;
  }
  const HANDLE named = CreateFileW(extended_length_path(path).c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  const bool same = file_id(named, a) && file_id(os_handle(fd), b) && same_id(a, b);
  CloseHandle(named);
  return same;
}

// Opened with DELETE access and delete sharing, the output can be marked for
// deletion through its own handle, from the console handler's thread too. Where
// the system refuses that (another program holds the file and shares no
// deletion), the runtime's own open gives the file, which can then only be
// emptied, or the error.
int open_output(const Path& path, Output& out) {
  const Path name = extended_length_path(path);
  Output opened;
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
  if (file != INVALID_HANDLE_VALUE) {
    opened.fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (opened.fd < 0) CloseHandle(file);
    opened.created = opened.fd >= 0 && created;
  } else {
    opened.fd = _wopen(name.c_str(), _O_WRONLY | _O_BINARY);
    if (opened.fd < 0 && errno == ENOENT) {
      opened.fd = _wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
      opened.created = opened.fd >= 0;
    }
    if (opened.fd < 0) return refused_open(name);
  }
  if (opened.fd < 0) return -1;
  AcquireSRWLockExclusive(&interrupt_lock);
  out = opened;
  ReleaseSRWLockExclusive(&interrupt_lock);
  return out.fd;
}

bool empty_output(int fd) {
  const HANDLE file = os_handle(fd);
  if (GetFileType(file) != FILE_TYPE_DISK) return true;
  FILE_END_OF_FILE_INFO empty{};
  return SetFileInformationByHandle(file, FileEndOfFileInfo, &empty, sizeof empty) != 0;
}

// Marked through its handle, the file goes when the last handle to it closes,
// at the latest when the process ends. A handle opened without DELETE access
// cannot mark it.
bool remove_output(const Output& out) {
  const HANDLE file = os_handle(out.fd);
  BY_HANDLE_FILE_INFORMATION info{};
  if (out.fd < 0 || GetFileType(file) != FILE_TYPE_DISK || !file_id(file, info)) return false;
  // Another name would keep a cut conversion.
  if (info.nNumberOfLinks > 1 && !empty_output(out.fd)) return false;
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove) != 0;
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

// A file's identity is its volume's serial number and its index on that volume.
bool same_file(int fd1, int fd2) {
  BY_HANDLE_FILE_INFORMATION info1{};
  BY_HANDLE_FILE_INFORMATION info2{};
  return file_id(os_handle(fd1), info1) && file_id(os_handle(fd2), info2) && same_id(info1, info2);
}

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
