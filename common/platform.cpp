#include "platform.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <stdlib.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>

#include <vector>
#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif
#endif

#ifdef __MINGW32__
// The runtime expands an argument holding '*' or '?' into the matching names
// before main, as a Windows console program's runtime does; the first is converted.
extern "C" {
int _dowildcard = -1;
}
#endif

namespace platform {
namespace {

#ifdef _WIN32
void ignore_invalid_parameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {
}

// Windows refuses a path whose full form reaches MAX_PATH characters to a
// program without a long-path manifest, as "not found"; wine opens it. Refusing
// it here gives the one behaviour on both. (GetFullPathNameA fails outright on
// such a path under wine.)
bool beyond_max_path(const char* path) {
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(path, MAX_PATH, full, nullptr);
  if (n != 0 && n < MAX_PATH) return false;
  errno = ENOENT;
  return true;
}
#endif

bool is_directory(int fd) {
#ifdef _WIN32
  struct _stat64 st {};
  return _fstat64(fd, &st) == 0 && (st.st_mode & _S_IFDIR) != 0;
#else
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
#endif
}

}  // namespace

void init_runtime() {
#ifdef _WIN32
  _set_invalid_parameter_handler(ignore_invalid_parameter);
#endif
}

int open_input(const char* path) {
#ifdef _WIN32
  if (beyond_max_path(path)) return -1;
  const int fd = _open(path, _O_RDONLY | _O_BINARY);
#else
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
#endif
  if (fd >= 0 && is_directory(fd)) {
    close_file(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

int create_output(const char* path) {
#ifdef _WIN32
  if (beyond_max_path(path)) return -1;
  return _open(path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
#endif
}

long long read_some(int fd, char* buf, std::size_t size) {
#ifdef _WIN32
  return _read(fd, buf, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
#else
  ssize_t n = 0;
  do {
    n = read(fd, buf, size);
  } while (n < 0 && errno == EINTR);
  return n;
#endif
}

bool write_all(int fd, const char* buf, std::size_t size) {
  while (size > 0) {
#ifdef _WIN32
    const long long n = _write(fd, buf, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
#else
    const long long n = write(fd, buf, size);
    if (n < 0 && errno == EINTR) continue;
#endif
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    buf += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool close_file(int fd) {
#ifdef _WIN32
  return _close(fd) == 0;
#else
  return close(fd) == 0;
#endif
}

const char* find_last(const char* begin, const char* end, char c) {
#ifdef __GLIBC__
  return static_cast<const char*>(memrchr(begin, c, static_cast<std::size_t>(end - begin)));
#else
  while (end != begin) {
    if (*--end == c) return end;
  }
  return nullptr;
#endif
}

bool remove_file(const char* path) {
#ifdef _WIN32
  // The runtime's remove() reads the path as UTF-8 once the ".utf8" locale is
  // set, as linecue sets it before its cues; the path came in the system's code page.
  return DeleteFileA(path) != 0;
#else
  return unlink(path) == 0;
#endif
}

bool executable_dir(std::string& dir) {
#ifdef _WIN32
  // Paths may exceed MAX_PATH; grow until the whole name fits.
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return false;
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t cut = path.find_last_of("\\/");
#elif defined(__APPLE__)
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::string path(size, '\0');
  if (_NSGetExecutablePath(path.data(), &size) != 0) return false;
  path.resize(path.find('\0'));
  const std::size_t cut = path.rfind('/');
#else
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buf.size()) {
      buf.resize(static_cast<std::size_t>(n));
      break;
    }
    buf.resize(buf.size() * 2);
  }
  const std::string path(buf.begin(), buf.end());
  const std::size_t cut = path.rfind('/');
#endif
  if (cut == std::string::npos) return false;
  dir = path.substr(0, cut + 1);
  return true;
}

}  // namespace platform
