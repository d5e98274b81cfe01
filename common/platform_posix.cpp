#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform.h"

namespace platform {
namespace {

bool is_directory(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// The path of the running executable, whatever its length.
bool executable_path(std::string& path) {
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
}

// The file a name leads to, every link resolved; the name itself when that
// cannot be told (a path beyond PATH_MAX).
std::string resolved(const std::string& path) {
  char* full = realpath(path.c_str(), nullptr);
  if (full == nullptr) return path;
  std::string target(full);
  std::free(full);
  return target;
}

void (*interrupt_action)() = nullptr;
const int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// As gzip does: clean up, then end the process as the signal itself would.
void on_signal(int sig) {
  interrupt_action();
  (void)std::signal(sig, SIG_DFL);
  (void)raise(sig);
}

sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kInterrupts) sigaddset(&set, sig);
  return set;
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
  // A write beyond a file-size limit fails with EFBIG, as any failed write.
  (void)std::signal(SIGXFSZ, SIG_IGN);
}

void print_utf8(std::string_view text) { (void)std::fwrite(text.data(), 1, text.size(), stdout); }

std::string narrow_argument(const Path& arg) { return arg; }

std::string console_name(const Path& arg) {
  std::string name = arg;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return (c >= 0x01 && c <= 0x1F) || c == 0x7F; }, '?');
  return name;
}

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

int open_output(const Path& path, Output& out) {
  // May wait for a pipe's reader, so interrupts stay live: nothing is ours yet.
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  bool created = false;
  hold_interrupts();
  if (fd < 0 && errno == ENOENT) {
    // Not O_EXCL: a link to a file that does not exist yet must still create it.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    created = fd >= 0;
  }
  const int err = errno;
  struct stat st {};
  if (fd >= 0 && fstat(fd, &st) == 0) {
    out.device = st.st_dev;
    out.inode = st.st_ino;
  }
  if (fd >= 0) out.target = resolved(path);
  out.created = created;
  out.fd = fd;
  release_interrupts();
  errno = err;
  return fd;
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

void discard_output(const Output& out) {
  struct stat st {};
  if (lstat(out.target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != out.device ||
      st.st_ino != out.inode) {
    return;
  }
  // Another name would keep a cut conversion.
  if (st.st_nlink > 1 && (out.fd < 0 || ftruncate(out.fd, 0) != 0)) return;
  (void)unlink(out.target.c_str());
}

void handle_interrupts(void (*on_interrupt)()) {
  interrupt_action = on_interrupt;
  struct sigaction action {};
  action.sa_handler = on_signal;
  action.sa_mask = interrupt_set();  // one clean-up at a time
  for (const int sig : kInterrupts) {
    struct sigaction old {};
    // A signal ignored at the start (nohup, a job started with &) stays ignored.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
      (void)sigaction(sig, &action, nullptr);
    }
  }
}

void hold_interrupts() {
  const sigset_t set = interrupt_set();
  (void)sigprocmask(SIG_BLOCK, &set, nullptr);
}

void release_interrupts() {
  const sigset_t set = interrupt_set();
  (void)sigprocmask(SIG_UNBLOCK, &set, nullptr);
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
