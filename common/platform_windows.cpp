#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform.h"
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

int open_input(const Path& path) {
  const Path name = extended_length_path(path);
  const int fd = _wopen(name.c_str(), _O_RDONLY | _O_BINARY);
  return fd >= 0 ? fd : refused_open(name);
}

long long read_some(int fd, char* buf, std::size_t size) {
  return _read(fd, buf, clamp_count(size));
}

long long write_some(int fd, const char* buf, std::size_t size) {
  return _write(fd, buf, clamp_count(size));
}

bool close_file(int fd) { return _close(fd) == 0; }

// Opened with DELETE access and delete sharing, the output can be marked for
// deletion through its own handle, from the console handler's thread too. Where
// the system refuses that, the runtime's own open gives the file, or the error.
int open_output(const Path& path, Output& out) {
  const Path name = extended_length_path(path);
  AcquireSRWLockExclusive(&interrupt_lock);
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
  int fd = -1;
  if (file != INVALID_HANDLE_VALUE) {
    fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) CloseHandle(file);
    out.created = fd >= 0 && created;
    out.deletable = fd >= 0;
  } else {
    fd = _wopen(name.c_str(), _O_WRONLY | _O_BINARY);
    out.created = false;
    if (fd < 0 && errno == ENOENT) {
      fd = _wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
      out.created = fd >= 0;
    }
    if (fd < 0) (void)refused_open(name);
  }
  const int err = errno;
  BY_HANDLE_FILE_INFORMATION info{};
  if (fd >= 0 && GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &info)) {
    out.device = info.dwVolumeSerialNumber;
    out.inode = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  }
  out.target = name;
  out.fd = fd;
  ReleaseSRWLockExclusive(&interrupt_lock);
  errno = err;
  return fd;
}

bool empty_output(int fd) {
  const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (GetFileType(file) != FILE_TYPE_DISK) return true;
  return _chsize_s(fd, 0) == 0;
}

// Marked through its handle, the file goes when the last handle to it closes,
// at the latest when the process ends.
void discard_output(const Output& out) {
  const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(out.fd));
  BY_HANDLE_FILE_INFORMATION info{};
  if (out.fd < 0 || !out.deletable || GetFileType(file) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(file, &info)) {
    return;
  }
  // Another name would keep a cut conversion.
  FILE_END_OF_FILE_INFO empty{};
  if (info.nNumberOfLinks > 1 &&
      !SetFileInformationByHandle(file, FileEndOfFileInfo, &empty, sizeof empty)) {
    return;
  }
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  (void)SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove);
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
  return GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd1)), &info1) &&
         GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd2)), &info2) &&
         info1.dwVolumeSerialNumber == info2.dwVolumeSerialNumber &&
         info1.nFileIndexHigh == info2.nFileIndexHigh && info1.nFileIndexLow == info2.nFileIndexLow;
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
