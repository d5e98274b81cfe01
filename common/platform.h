// The one place where Windows and POSIX differ: raw file descriptors, the
// executable's folder, and whether text files use CR LF line ends.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

#ifdef _WIN32
// Files are opened in binary mode and LineReader/OutputFile translate CR LF
// themselves, so that a Ctrl-Z byte is ordinary data and nothing after it is lost.
inline constexpr bool kCrlfLineEnds = true;
#else
inline constexpr bool kCrlfLineEnds = false;
#endif

// Block size for file reads and writes; 1 MiB matched a kernel copy in measurement.
inline constexpr std::size_t kIoBlockSize = std::size_t{1} << 20;

// Each returns -1 (or false) with errno set on failure.
int open_input(const char* path);                          // a directory is refused with EISDIR
int create_output(const char* path);                       // replaces an existing file
long long read_some(int fd, char* buf, std::size_t size);  // 0 at end of file
bool write_all(int fd, const char* buf, std::size_t size);
bool close_file(int fd);

// The last c in [begin, end), or null; the C library's memrchr where it has one.
const char* find_last(const char* begin, const char* end, char c);

// The folder of the running executable with its trailing separator.
bool executable_dir(std::string& dir);

}  // namespace platform
