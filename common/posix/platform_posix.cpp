#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <vector>

#if FLT_EVAL_METHOD == 2
#include <fpu_control.h>
#endif

#include "platform.h"

// Files of 2 GiB and more open on 32-bit systems too (_FILE_OFFSET_BITS=64).
static_assert(sizeof(off_t) == 8, "off_t must have 64 bits");

namespace platform {
namespace {

// A directory opens for reading on POSIX, but is no input.
int refuse_directory(int fd) {
  struct stat st {};
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    (void)close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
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

bool is_ascii_control(unsigned char c) { return (c >= 0x01 && c <= 0x1F) || c == 0x7F; }

// In UTF-8 the C1 controls are C2 80 to C2 9F; every other byte, valid or
// not, is shown as it is.
std::string utf8_console_name(const std::string& name) {
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const bool c1 = c == 0xC2 && i + 1 < name.size() &&
                    static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(name[i + 1]) <= 0x9F;
    if (c1) ++i;
    shown += is_ascii_control(c) || c1 ? '?' : name[i];
  }
  return shown;
}

// Whether the character set makes the byte a character other than a control.
bool decodes_to_text(char byte) {
  std::mbstate_t state{};
  wchar_t wc = 0;
  const std::size_t n = std::mbrtowc(&wc, &byte, 1, &state);
  return n == 1 && std::iswcntrl(static_cast<std::wint_t>(wc)) == 0;
}

// An 8-bit terminal takes the bytes 0x80 to 0x9F as C1 controls, unless the
// character set makes a letter of them (as the Cyrillic code pages do).
std::string single_byte_console_name(std::string name) {
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (is_ascii_control(u) || (u >= 0x80 && u <= 0x9F && !decodes_to_text(c))) c = '?';
  }
  return name;
}

// Other multibyte sets (EUC-JP, GB18030, Big5) use bytes 0x80 to 0x9F inside
// their characters, so the characters are judged: each control, and each byte
// that does not decode, shows as '?'.
std::string multibyte_console_name(const std::string& name) {
  std::string shown;
  shown.reserve(name.size());
  std::mbstate_t state{};
  for (std::size_t i = 0; i < name.size();) {
    wchar_t wc = 0;
    const std::size_t n = std::mbrtowc(&wc, name.data() + i, name.size() - i, &state);
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) {
      state = std::mbstate_t{};
      shown += '?';
      ++i;
      continue;
    }
    if (std::iswcntrl(static_cast<std::wint_t>(wc)) != 0) {
      shown += '?';
    } else {
      shown.append(name, i, n);
    }
    i += n;
  }
  return shown;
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
#if FLT_EVAL_METHOD == 2
  // The x87 unit (i386 without SSE2) keeps results in 80 bits, and a cue time
  // would come out a millisecond off another machine's: every operation on
  // doubles rounds to double from here on, as on every other machine.
  fpu_control_t control = 0;
  _FPU_GETCW(control);
  control = (control & ~_FPU_EXTENDED) | _FPU_DOUBLE;
  _FPU_SETCW(control);
#endif
}

void print_utf8(std::string_view text) { (void)std::fwrite(text.data(), 1, text.size(), stdout); }

std::string narrow_argument(const Path& arg) { return arg; }

std::string console_name(const Path& arg) {
  const std::string_view codeset = nl_langinfo(CODESET);
  if (codeset == "UTF-8") return utf8_console_name(arg);
  if (MB_CUR_MAX == 1) return single_byte_console_name(arg);
  return multibyte_console_name(arg);
}

const char* error_text(int err) { return std::strerror(err); }

int open_input(const Path& path) {
  return refuse_directory(open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

int open_input(const Folder& folder, const Path& name) {
  return refuse_directory(openat(folder.fd, name.c_str(), O_RDONLY | O_CLOEXEC));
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

std::size_t size_hint(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return 0;
  return static_cast<std::size_t>(st.st_size);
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
