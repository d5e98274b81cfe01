#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform.h"
#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace platform {
namespace {

bool is_directory(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// The path of the running executable, whatever its length.
bool executable_path(std::string& path) {
#ifdef __APPLE__
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  path.assign(size, '\0');
  if (_NSGetExecutablePath(path.data(), &size) != 0) return false;
  path.resize(path.find('\0'));
  return true;
#else
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buf.size()) {
      path.assign(buf.data(), static_cast<std::size_t>(n));
      return true;
    }
    buf.resize(buf.size() * 2);
  }
#endif
}

// The variable's value when it is an absolute path, else empty.
std::string absolute_from_env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

}  // namespace

void init_runtime() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // Every lower number is open, so /dev/null takes this one.
    (void)open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  }
  // The console's writes are never acted on; an output file's fails with EPIPE.
  (void)std::signal(SIGPIPE, SIG_IGN);
}

std::string narrow_argument(const Path& arg) { return arg; }

int open_input(const Path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && is_directory(fd)) {
    close_file(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

long long read_some(int fd, char* buf, std::size_t size) {
  ssize_t n = 0;
  do {
    n = read(fd, buf, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

long long write_some(int fd, const char* buf, std::size_t size) {
  ssize_t n = 0;
  do {
    n = write(fd, buf, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

bool close_file(int fd) { return close(fd) == 0; }

int open_output(const Path& path, bool& created) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  created = false;
  if (fd >= 0 || errno != ENOENT) return fd;
  created = true;
  // Not O_EXCL: a link to a file that does not exist yet must still create it.
  return open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
}

bool empty_output(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  return !S_ISREG(st.st_mode) || ftruncate(fd, 0) == 0;
}

bool same_file(int fd1, int fd2) {
  struct stat st1 {};
  struct stat st2 {};
  return fstat(fd1, &st1) == 0 && fstat(fd2, &st2) == 0 && st1.st_dev == st2.st_dev &&
         st1.st_ino == st2.st_ino;
}

std::size_t size_hint(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return 0;
  return static_cast<std::size_t>(st.st_size);
}

bool remove_file(const Path& path) { return unlink(path.c_str()) == 0; }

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

bool executable_dir(Path& dir) {
  std::string path;
  if (!executable_path(path)) return false;
  const std::size_t cut = path.rfind('/');
  if (cut == std::string::npos) return false;
  dir = path.substr(0, cut + 1);
  return true;
}

std::vector<Path> settings_folders(std::string_view project) {
  std::vector<Path> folders;
  // The environment alone: without HOME there is no folder of the user's, and
  // no look-up in the password database.
  std::string config = absolute_from_env("XDG_CONFIG_HOME");
  if (config.empty()) {
    const std::string home = absolute_from_env("HOME");
    if (!home.empty()) config = home + "/.config";
  }
  if (!config.empty()) folders.push_back(config + '/' + std::string(project) + '/');
  Path dir;
  if (executable_dir(dir)) folders.push_back(dir);
  return folders;
}

}  // namespace platform
