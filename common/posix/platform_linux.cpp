// What only Linux has of the POSIX side: the executable's path in /proc, and
// the output's replacement through O_PATH folders and O_TMPFILE. The new file
// is made with O_TMPFILE where the file system can, so that it has no name to
// leave behind, else under a hidden name beside the output. Every step goes
// through folder descriptors, and what the output's name leads to is judged on
// the descriptor then used. A port to another POSIX system replaces this file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform.h"

namespace platform {
namespace {

// The target of a link, whatever its length: name in folder, or with an empty
// name the link that folder is, opened O_PATH.
bool read_link(int folder, const char* name, std::string& target) {
  std::string buf(256, '\0');
  for (;;) {
    const ssize_t n = readlinkat(folder, name, buf.data(), buf.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buf.size()) {
      buf.resize(static_cast<std::size_t>(n));
      target.swap(buf);
      return true;
    }
    buf.resize(buf.size() * 2);
  }
}

// A path's folder, its last part going to name; a path that ends in '/' names
// the folder itself (".").
std::string split_path(const std::string& path, std::string& name) {
  const std::size_t cut = path.rfind('/');
  name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (name.empty()) name = ".";
  return cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
}

// As the kernel counts a chain of links.
constexpr int kMaxLinks = 40;
constexpr char kAccessAcl[] = "system.posix_acl_access";

void close_keeping_errno(int& fd) {
  const int err = errno;
  if (fd >= 0) (void)close(fd);
  fd = -1;
  errno = err;
}

bool same_identity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The path through which an open descriptor reaches its file again, even one
// opened O_PATH or with no name: /proc/self/fd/N.
struct ProcPath {
  explicit ProcPath(int fd) { (void)std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd); }
  char path[32];
};

// A link is followed only when it is the user's own or root's: in a folder that
// others may write, a link of theirs would send the run's bytes where they chose.
bool trusted(const struct stat& link) { return link.st_uid == geteuid() || link.st_uid == 0; }

// Moves folder and name on to a link's target, a relative one taken from the
// link's own folder.
bool follow(int& folder, std::string& name, const std::string& target) {
  const std::string dir = split_path(target, name);
  const int next = openat(folder, dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (next < 0) return false;
  (void)close(folder);
  folder = next;
  return true;
}

// In a sticky folder the kernel lets a file be replaced only by its owner, the
// folder's owner or root: asked now rather than met after the conversion.
bool rename_allowed(int folder, const struct stat& file) {
  struct stat dir {};
  if (fstat(folder, &dir) != 0) return false;
  const uid_t me = geteuid();
  if ((dir.st_mode & S_ISVTX) == 0 || file.st_uid == me || dir.st_uid == me || me == 0) return true;
  errno = EPERM;
  return false;
}

// What the name leads to is replaced, written in place, or refused.
bool may_write(Output& out, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  // A rename would silently replace a socket; opening one gives ENXIO.
  if (S_ISSOCK(st.st_mode)) {
    errno = ENXIO;
    return false;
  }
  // Another user's pipe would take the user's text; refused without opening it.
  if (S_ISFIFO(st.st_mode) && st.st_uid != geteuid()) {
    errno = EACCES;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    out.in_place = true;
    return true;
  }
  // A user who made the file read-only means "do not replace it".
  if (faccessat(out.folder, out.name.c_str(), W_OK, AT_EACCESS) != 0) return false;
  return rename_allowed(out.folder, st);
}

bool find(const Folder& folder, const Path& name, Output& out) {
  out.folder = fcntl(folder.fd, F_DUPFD_CLOEXEC, 0);
  if (out.folder < 0) return false;
  out.name = name;
  for (int links = 0;; ++links) {
    out.found = openat(out.folder, out.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (out.found < 0) return errno == ENOENT;
    struct stat st {};
    if (fstat(out.found, &st) != 0) return false;
    if (!S_ISLNK(st.st_mode)) return may_write(out, st);
    std::string target;
    if (!trusted(st)) {
      errno = EACCES;
      return false;
    }
    if (links == kMaxLinks) {
      errno = ELOOP;
      return false;
    }
    if (!read_link(out.found, "", target)) return false;
    close_keeping_errno(out.found);
    if (!follow(out.folder, out.name, target)) return false;
  }
}

// The device or pipe that was judged, opened again for writing; by its name
// where there is no /proc, and only while that name still leads to it. It may
// wait for a pipe's reader, so interrupts stay live: nothing is the run's yet.
int reopen(const Output& out) {
  const int fd = open(ProcPath(out.found).path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT) return fd;
  int named = openat(out.folder, out.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  struct stat judged {};
  struct stat opened {};
  if (named >= 0 && (fstat(out.found, &judged) != 0 || fstat(named, &opened) != 0 ||
                     !same_identity(judged, opened))) {
    close_keeping_errno(named);
    errno = EACCES;
  }
  return named;
}

// A unique name for the new file, hidden beside the output and named after it,
// within the longest name a folder takes.
void hidden_name(const std::string& name, char (&hidden)[NAME_MAX + 1]) {
  static unsigned long long state = 0;
  if (state == 0) {
    struct timespec now {};
    (void)clock_gettime(CLOCK_REALTIME, &now);
    state = static_cast<unsigned long long>(now.tv_nsec) ^
            (static_cast<unsigned long long>(getpid()) << 32);
  }
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  const int kept = static_cast<int>(std::min<std::size_t>(name.size(), NAME_MAX - 8));
  (void)std::snprintf(hidden, sizeof hidden, ".%.*s.%06llx", kept, name.c_str(),
                      (state >> 40) & 0xFFFFFF);
}

// The interrupt handler sees the name as soon as the file exists.
bool make_hidden(Output& out, mode_t mode) {
  for (;;) {
    char hidden[NAME_MAX + 1];
    hidden_name(out.name, hidden);
    hold_interrupts();
    const int fd =
        openat(out.folder, hidden, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    const int err = errno;
    if (fd >= 0) {
      out.fd = fd;
      std::memcpy(out.hidden, hidden, sizeof hidden);
    }
    release_interrupts();
    if (fd >= 0) return true;
    errno = err;
    if (err != EEXIST) return false;
  }
}

// Unnamed where the file system makes such a file and /proc can name it at the
// end, else under a hidden name. A folder that refuses new files (EACCES,
// EROFS) refuses the output.
bool make_new(Output& out, mode_t mode) {
  int fd = openat(out.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  struct stat st {};
  if (fd >= 0 && stat(ProcPath(fd).path, &st) == 0) {
    hold_interrupts();
    out.fd = fd;
    out.unnamed = true;
    release_interrupts();
    return true;
  }
  if (fd >= 0) {
    close_keeping_errno(fd);
  } else if (errno != EOPNOTSUPP && errno != EISDIR) {
    return false;
  }
  return make_hidden(out, mode);
}

// A file of the user's own keeps its permission bits, its group where the user
// may give it, and its access ACL, whose mask is the mode's group bits. Where
// the file system keeps no modes (vfat) the new file stays at 0600.
void keep_attributes(const Output& out, const struct stat& old) {
  mode_t mode = old.st_mode & 0777;
  bool same_group = true;
  struct stat made {};
  if (fstat(out.fd, &made) == 0 && made.st_gid != old.st_gid &&
      fchown(out.fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    mode &= ~static_cast<mode_t>(070);
    same_group = false;
  }
  char acl[4096];
  const ssize_t size =
      same_group ? getxattr(ProcPath(out.found).path, kAccessAcl, acl, sizeof acl) : -1;
  // One that the folder's default ACL gave the new file does not belong to it.
  (void)fremovexattr(out.fd, kAccessAcl);
  (void)fchmod(out.fd, mode);
  if (size > 0) (void)fsetxattr(out.fd, kAccessAcl, acl, static_cast<std::size_t>(size), 0);
}

bool link_new(const Output& out, const char* name) {
  return linkat(AT_FDCWD, ProcPath(out.fd).path, out.folder, name, AT_SYMLINK_FOLLOW) == 0;
}

bool link_hidden(Output& out) {
  for (;;) {
    hidden_name(out.name, out.hidden);
    if (link_new(out, out.hidden)) return true;
    out.hidden[0] = '\0';
    if (errno != EEXIST) return false;
  }
}

bool close_new(Output& out) {
  const bool closed = close(out.fd) == 0;
  out.fd = -1;
  return closed;
}

bool rename_new(Output& out) {
  if (renameat(out.folder, out.hidden, out.folder, out.name.c_str()) != 0) return false;
  out.hidden[0] = '\0';
  return true;
}

// An unnamed file can be linked only while it is open: to the output's name
// where that held nothing, else to a hidden name, which then replaces it.
bool put_unnamed(Output& out) {
  if (out.found < 0) {
    if (link_new(out, out.name.c_str())) {
      if (close_new(out)) return true;
      const int err = errno;
      (void)unlinkat(out.folder, out.name.c_str(), 0);
      errno = err;
      return false;
    }
    // Made meanwhile by someone else: replaced, as the last run to end wins.
    if (errno != EEXIST) return false;
  }
  return link_hidden(out) && close_new(out) && rename_new(out);
}

}  // namespace

bool executable_dir(Path& dir) {
  std::string path;
  if (!read_link(AT_FDCWD, "/proc/self/exe", path)) return false;
  const std::size_t cut = path.rfind('/');
  if (cut == std::string::npos) return false;
  dir = path.substr(0, cut + 1);
  return true;
}

bool open_folder(const Path& path, Folder& folder, Path& name) {
  const Path dir = split_path(path, name);
  folder.fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return folder.fd >= 0;
}

bool find_output(const Folder& folder, const Path& name, Output& out) {
  Output found;
  if (!find(folder, name, found)) {
    close_keeping_errno(found.found);
    close_keeping_errno(found.folder);
    return false;
  }
  out = std::move(found);
  return true;
}

bool output_is(const Output& out, int fd) {
  struct stat found {};
  struct stat other {};
  return out.found >= 0 && fstat(out.found, &found) == 0 && fstat(fd, &other) == 0 &&
         same_identity(found, other);
}

bool create_output(Output& out) {
  if (out.in_place) {
    const int fd = reopen(out);
    if (fd < 0) return false;
    hold_interrupts();
    out.fd = fd;
    release_interrupts();
    return true;
  }
  struct stat old {};
  const bool keeps = out.found >= 0 && fstat(out.found, &old) == 0 && old.st_uid == geteuid();
  // Never the mode or group of another user's file: a planted 0666 file would
  // make the user's text readable to all.
  if (!make_new(out, keeps ? 0600 : 0666)) return false;
  if (keeps) keep_attributes(out, old);
  return true;
}

bool commit_output(Output& out) {
  if (out.in_place) return close_new(out);
  return out.unnamed ? put_unnamed(out) : close_new(out) && rename_new(out);
}

// Only async-signal-safe calls: unlinkat and close.
void discard_output(Output& out) {
  if (out.hidden[0] != '\0') (void)unlinkat(out.folder, out.hidden, 0);
  out.hidden[0] = '\0';
  if (out.fd >= 0) (void)close(out.fd);
  out.fd = -1;
}

}  // namespace platform
