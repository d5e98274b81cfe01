#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>

#include "platform.h"
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#ifdef __MINGW32__
// The runtime expands an argument holding '*' or '?' into the matching names
// before main, as a Windows console program's runtime does; the first is converted.
extern "C" {
int _dowildcard = -1;
}
#endif

namespace platform {
namespace {

void ignore_invalid_parameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {
}

// Windows refuses a path whose full form reaches MAX_PATH characters to a
// program without a long-path manifest, as "not found"; wine opens it. Refusing
// it here gives the one behaviour on both.
bool beyond_max_path(const Path& path) {
  wchar_t full[MAX_PATH];
  const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  if (n != 0 && n < MAX_PATH) return false;
  errno = ENOENT;
  return true;
}

bool is_directory(int fd) {
  struct _stat64 st {};
  return _fstat64(fd, &st) == 0 && (st.st_mode & _S_IFDIR) != 0;
}

// The runtime's reads and writes take an unsigned count.
unsigned clamp_count(std::size_t size) {
  return static_cast<unsigned>(size < INT_MAX ? size : INT_MAX);
}

}  // namespace

void init_runtime() { _set_invalid_parameter_handler(ignore_invalid_parameter); }

// The narrow arguments are in the system's ANSI code page.
Path argument_path(const char* arg) {
  const int n = MultiByteToWideChar(CP_ACP, 0, arg, -1, nullptr, 0);
  if (n <= 0) return Path();
  Path path(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, arg, -1, path.data(), n);
  path.resize(static_cast<std::size_t>(n - 1));
  return path;
}

int open_input(const Path& path) {
  if (beyond_max_path(path)) return -1;
  const int fd = _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
  if (fd >= 0 && is_directory(fd)) {
    close_file(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

int create_output(const Path& path) {
  if (beyond_max_path(path)) return -1;
  return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
}

long long read_some(int fd, char* buf, std::size_t size) {
  return _read(fd, buf, clamp_count(size));
}

bool write_all(int fd, const char* buf, std::size_t size) {
  while (size > 0) {
    const long long n = _write(fd, buf, clamp_count(size));
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    buf += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool close_file(int fd) { return _close(fd) == 0; }

std::size_t size_hint(int fd) {
  struct _stat64 st {};
  if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFREG) == 0 || st.st_size < 0) return 0;
  return static_cast<std::size_t>(st.st_size);
}

bool remove_file(const Path& path) { return DeleteFileW(path.c_str()) != 0; }

const char* find_last(const char* begin, const char* end, char c) {
  while (end != begin) {
    if (*--end == c) return end;
  }
  return nullptr;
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

}  // namespace platform
