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
// before wmain, as a Windows console program's runtime does; the first is
// converted. It matches the wide argument, so a character outside the code page
// cannot arrive as a '?' that matches some other file.
extern "C" {
int _dowildcard = -1;
}
#endif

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

// The runtime's reads and writes take an unsigned count.
unsigned clamp_count(std::size_t size) {
  return static_cast<unsigned>(size < INT_MAX ? size : INT_MAX);
}

}  // namespace

void init_runtime() { _set_invalid_parameter_handler(ignore_invalid_parameter); }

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

int open_output(const Path& path, bool& created) {
  const Path name = extended_length_path(path);
  const int fd = _wopen(name.c_str(), _O_WRONLY | _O_BINARY);
  created = false;
  if (fd >= 0) return fd;
  if (errno != ENOENT) return refused_open(name);
  created = true;
  const int made = _wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  return made >= 0 ? made : refused_open(name);
}
bool empty_output(int fd) {
  const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (GetFileType(file) != FILE_TYPE_DISK) return true;
  return _chsize_s(fd, 0) == 0;
}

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

bool remove_file(const Path& path) { return DeleteFileW(extended_length_path(path).c_str()) != 0; }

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

std::vector<Path> settings_folders(std::string_view /*project*/) {
  std::vector<Path> folders;
  Path dir;
  if (executable_dir(dir)) folders.push_back(dir);
  return folders;
}

}  // namespace platform
