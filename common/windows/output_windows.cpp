// The output's replacement on Windows. The new file is made hidden and
// delete-on-close beside the output, so that whatever ends the process, a kill
// too, the system removes it. When it is whole it gets a second name by a hard
// link, which outlives the close, and that name is moved over the output's.
// The folders are held open meanwhile, and a link at the output's name is
// followed to the file it leads to, which is replaced in its own folder.
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform.h"
#include "platform_windows_detail.h"
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace platform {
namespace {

HANDLE os_handle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The path by which the system reaches the open file, every link resolved; false
// where it cannot tell (wine, beyond about 300 characters).
bool final_path(HANDLE file, Path& path) {
  path.assign(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return false;
    if (n < path.size()) {
      path.resize(n);
      return true;
    }
    path.resize(n);
  }
}

// Without delete sharing, so that the folder is neither renamed nor removed
// while it is held. dir ends in its separator.
bool hold_folder(const Path& dir, Folder& folder) {
  const HANDLE handle = CreateFileW(extended_length_path(dir).c_str(), FILE_LIST_DIRECTORY,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failed_with_system_error();
  folder.handle = handle;
  folder.path = dir;
  return true;
}

// A name in the folder, in the form that opens it whatever its length.
Path in(const Folder& folder, const Path& name) { return extended_length_path(folder.path + name); }

// Splits a full path after its last separator.
void split(const Path& full, Path& dir, Path& name) {
  const std::size_t cut = full.find_last_of(L"\\/");
  dir = full.substr(0, cut + 1);
  name = full.substr(cut + 1);
}

// The system's own refusal of a name longer than its volume takes, which an
// open that finds nothing does not tell apart.
bool name_fits(const Output& out) {
  DWORD longest = 0;
  if (GetVolumeInformationByHandleW(out.folder.handle, nullptr, 0, nullptr, &longest, nullptr,
                                    nullptr, 0) == 0 ||
      out.name.size() <= longest) {
    return true;
  }
  SetLastError(ERROR_FILENAME_EXCED_RANGE);
  return failed_with_system_error();
}

// What the name leads to, as the system opens it: a device is written in
// place; a folder, or a file marked read-only (its user means "do not replace
// it"), is refused; a file is replaced in its own folder, past any link.
bool judge(HANDLE file, Output& out) {
  if (GetFileType(file) != FILE_TYPE_DISK) {
    out.in_place = true;
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file, &info) == 0) return failed_with_system_error();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    errno = EISDIR;
    return false;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    errno = EACCES;
    return false;
  }
  out.found = true;
  out.volume = info.dwVolumeSerialNumber;
  out.index_high = info.nFileIndexHigh;
  out.index_low = info.nFileIndexLow;
  Path final;
  Path dir;
  Folder target;
  if (!final_path(file, final)) return true;
  split(final, dir, out.name);
  if (!hold_folder(dir, target)) return false;
  out.folder = std::move(target);
  return true;
}

// The run's folder, held by a handle of the output's own.
bool share(const Folder& folder, Folder& copy) {
  HANDLE handle = nullptr;
  const HANDLE self = GetCurrentProcess();
  if (DuplicateHandle(self, folder.handle, self, &handle, 0, FALSE, DUPLICATE_SAME_ACCESS) == 0)
    return failed_with_system_error();
  copy.handle = handle;
  copy.path = folder.path;
  return true;
}

bool find(const Folder& folder, const Path& name, Output& out) {
  if (!share(folder, out.folder)) return false;
  out.name = name;
  const HANDLE file = CreateFileW(in(folder, name).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return name_fits(out);
    (void)failed_with_system_error();
    if (error == ERROR_SHARING_VIOLATION) errno = kHeldByAnotherProgram;
    return false;
  }
  const bool judged = judge(file, out);
  const int err = errno;
  CloseHandle(file);
  errno = err;
  return judged;
}

Path output_path(const Output& out) { return in(out.folder, out.name); }

int to_fd(HANDLE file) {
  if (file == INVALID_HANDLE_VALUE) {
    (void)failed_with_system_error();
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

// The longest name that a folder of NTFS, FAT or exFAT takes, in UTF-16 units.
constexpr std::size_t kLongestName = 255;

// A unique name for the new file beside the output, named after it within the
// longest name a folder takes.
Path hidden_name(const Output& out) {
  static unsigned state = GetTickCount() ^ (GetCurrentProcessId() << 16);
  state = state * 1664525u + 1013904223u;
  wchar_t tail[16];
  (void)std::swprintf(tail, sizeof tail / sizeof tail[0], L".%06x", (state >> 8) & 0xFFFFFF);
  return L"." + out.name.substr(0, kLongestName - 8) + tail;
}

// Hidden while it is written, and gone when its handle closes: at the latest
// when the process ends, however it ends.
bool make_hidden(Output& out) {
  for (;;) {
    const Path hidden = hidden_name(out);
    const int fd = to_fd(CreateFileW(in(out.folder, hidden).c_str(), GENERIC_WRITE | DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (fd >= 0) {
      out.fd = fd;
      out.hidden = hidden;
      return true;
    }
    if (errno != EEXIST) return false;
  }
}

// The name takes the file as it is, visible.
bool unhide(const Output& out) {
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(os_handle(out.fd), FileBasicInfo, &basic, sizeof basic) != 0 ||
         failed_with_system_error();
}

// A hard link outlives the delete-on-close handle of the file's first name.
bool link_second(Output& out) {
  for (;;) {
    const Path linked = hidden_name(out);
    if (CreateHardLinkW(in(out.folder, linked).c_str(), in(out.folder, out.hidden).c_str(),
                        nullptr) != 0) {
      out.linked = linked;
      return true;
    }
    (void)failed_with_system_error();
    if (errno != EEXIST) return false;
  }
}

bool close_new(Output& out) {
  const bool closed = _close(out.fd) == 0;
  out.fd = -1;
  return closed;
}

// Why the system refused to replace a file that the user may delete: another
// program has it open (sharing its deletion or not) or mapped. Where the user
// may not delete it, the refusal stands as it is.
bool held_elsewhere(const Path& path) {
  const HANDLE file =
      CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool deletable = GetFileInformationByHandle(file, &info) != 0 &&
                         (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
  CloseHandle(file);
  return deletable;
}

// One rename, which either replaces the old output whole or leaves it as it
// was. The system refuses it while another program has the old output open,
// and says only "access denied".
bool rename_second(Output& out) {
  const Path path = output_path(out);
  if (MoveFileExW(in(out.folder, out.linked).c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) ==
      0) {
    const DWORD error = GetLastError();
    (void)failed_with_system_error();
    if ((error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) && held_elsewhere(path))
      errno = kHeldByAnotherProgram;
    return false;
  }
  out.linked.clear();
  return true;
}

// The new file can be linked only while its handle is open, and can take the
// output's name only once that handle is closed: so it gets a second name
// first. The rename replaces whatever took the output's name meanwhile, as the
// last run to end wins.
bool put_new(Output& out) {
  return unhide(out) && link_second(out) && close_new(out) && rename_second(out);
}

}  // namespace

Folder::~Folder() {
  if (handle != nullptr) CloseHandle(handle);
}

Folder::Folder(Folder&& other) noexcept : handle(other.handle), path(std::move(other.path)) {
  other.handle = nullptr;
}

Folder& Folder::operator=(Folder&& other) noexcept {
  std::swap(handle, other.handle);
  path.swap(other.path);
  return *this;
}

bool open_folder(const Path& path, Folder& folder, Path& name) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return failed_with_system_error();
  Path full(size, L'\0');
  const DWORD n = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (n == 0 || n >= size) return failed_with_system_error();
  full.resize(n);
  Path dir;
  split(full, dir, name);
  return hold_folder(dir, folder);
}

int open_input(const Folder& folder, const Path& name) { return open_input(in(folder, name)); }

bool find_output(const Folder& folder, const Path& name, Output& out) {
  Output found;
  if (!find(folder, name, found)) return false;
  out = std::move(found);
  return true;
}

bool output_is(const Output& out, int fd) {
  BY_HANDLE_FILE_INFORMATION info{};
  return out.found && GetFileInformationByHandle(os_handle(fd), &info) != 0 &&
         info.dwVolumeSerialNumber == out.volume && info.nFileIndexHigh == out.index_high &&
         info.nFileIndexLow == out.index_low;
}

bool create_output(Output& out) {
  if (!out.in_place) return make_hidden(out);
  out.fd =
      to_fd(CreateFileW(output_path(out).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return out.fd >= 0;
}

bool commit_output(Output& out) {
  if (out.in_place) return close_new(out);
  hold_interrupts();
  const bool done = put_new(out);
  const int err = errno;
  if (!done) discard_output(out);
  release_interrupts();
  errno = err;
  return done;
}

// The new file goes with its handle. An interrupt leaves that close to the
// process's end, right after: closed under the run's thread, the handle would
// fail the write under way, which would then say so.
void discard_output(Output& out) {
  if (!out.linked.empty()) (void)DeleteFileW(in(out.folder, out.linked).c_str());
  out.linked.clear();
  if (out.fd < 0 || interrupt_under_way()) return;
  (void)_close(out.fd);
  out.fd = -1;
}

}  // namespace platform
