// A file of given bytes for tests that read through a file descriptor.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class TempFile {
 public:
  explicit TempFile(std::string_view bytes) : file_(std::tmpfile()) {
    if (file_ == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::fflush(file_);
    std::rewind(file_);
  }
  ~TempFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // -1 when no temporary file could be made.
  int fd() const;

  // A descriptor of its own for the same file, for code that closes what it is given.
  int dup_fd() const;

  // Everything the file holds now, from its start.
  std::string contents() const {
    std::string all;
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
#include <io.h>
#include <stdio.h>
inline int TempFile::fd() const { return file_ == nullptr ? -1 : _fileno(file_); }
inline int TempFile::dup_fd() const { return _dup(fd()); }
#else
#include <stdio.h>
#include <unistd.h>
inline int TempFile::fd() const { return file_ == nullptr ? -1 : fileno(file_); }
inline int TempFile::dup_fd() const { return dup(fd()); }
#endif
