// A file of given bytes for tests that read through a file descriptor.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// A new empty file that goes away when closed, or null.
std::FILE* open_temporary();

class TempFile {
 public:
  explicit TempFile(std::string_view bytes) : file_(open_temporary()) {
    if (file_ == nullptr) return;
    // A file short of any byte is no file at all, so that the test fails.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
        std::fflush(file_) != 0) {
      (void)std::fclose(file_);
      file_ = nullptr;
      return;
    }
    std::rewind(file_);
  }
  ~TempFile() {
    if (file_ != nullptr) (void)std::fclose(file_);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // -1 when no temporary file could be made.
  [[nodiscard]] int fd() const;

  // A descriptor of its own for the same file, for code that closes what it is given.
  [[nodiscard]] int dup_fd() const;

  // Everything the file holds now, from its start.
  [[nodiscard]] std::string contents() const {
    std::string all;
    if (file_ == nullptr) return all;
    std::rewind(file_);
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) all.append(buf, n);
    return all;
  }

 private:
  std::FILE* file_;
};

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>
#include <windows.h>
// Not tmpfile(): under wine, test processes running at once are given the same
// name. GetTempFileName creates its file, so the name is this process's alone.
inline std::FILE* open_temporary() {
  char dir[MAX_PATH + 1];
  char path[MAX_PATH + 1];
  if (GetTempPathA(sizeof dir, dir) == 0 || GetTempFileNameA(dir, "cue", 0, path) == 0) {
    return nullptr;
  }
  const int fd = _open(path, _O_RDWR | _O_BINARY | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
  return fd < 0 ? nullptr : _fdopen(fd, "w+b");
}
inline int TempFile::fd() const { return file_ == nullptr ? -1 : _fileno(file_); }
inline int TempFile::dup_fd() const { return _dup(fd()); }
#else
#include <stdio.h>  // NOLINT(modernize-deprecated-headers): fileno is POSIX's, not <cstdio>'s
#include <unistd.h>
inline std::FILE* open_temporary() { return std::tmpfile(); }
inline int TempFile::fd() const { return file_ == nullptr ? -1 : fileno(file_); }
inline int TempFile::dup_fd() const { return dup(fd()); }
#endif
