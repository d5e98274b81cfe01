// Makes chosen calls of a tool fail, for the end-to-end cases; loaded with
// LD_PRELOAD, switched on by the environment:
//   SRTKIT_FAIL_CLOSE=SUFFIX  close() of a file whose path ends in SUFFIX closes
//                             it, then fails with EIO, as NFS reports a write
//                             it could not make;
//   SRTKIT_FAIL_FTRUNCATE=N   ftruncate() fails with EPERM and changes nothing,
//                             from its Nth call on (1: every call);
//   SRTKIT_FAIL_LOCKS=1       fcntl() refuses every open file description
//                             lock with ENOLCK, as NFS without its lock daemon.
// Each call is replaced under both of its names, the plain one and the one of
// 64-bit offsets, so the headers must declare the plain names as they are.
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static int (*real_close)(int);
static int (*real_ftruncate)(int, off_t);
static int (*real_ftruncate64)(int, off64_t);
static const char* close_suffix;
static int (*real_fcntl)(int, int, ...);
static int (*real_fcntl64)(int, int, ...);
static long ftruncate_fails_from;  // 0: never
static int locks_fail;
static long ftruncate_calls;

// Read at load, as the calls may come from a signal handler, and again at the
// first call made before that: a program the library is also loaded into (such
// as setpriv, which starts the tool) may close files in a constructor that
// runs first.
__attribute__((constructor)) static void init(void) {
  if (real_close != NULL) return;
  real_close = (int (*)(int))dlsym(RTLD_NEXT, "close");
  real_ftruncate = (int (*)(int, off_t))dlsym(RTLD_NEXT, "ftruncate");
  real_ftruncate64 = (int (*)(int, off64_t))dlsym(RTLD_NEXT, "ftruncate64");
  real_fcntl = (int (*)(int, int, ...))dlsym(RTLD_NEXT, "fcntl");
  real_fcntl64 = (int (*)(int, int, ...))dlsym(RTLD_NEXT, "fcntl64");
  const char* suffix = getenv("SRTKIT_FAIL_CLOSE");
  close_suffix = suffix != NULL && suffix[0] != '\0' ? suffix : NULL;
  const char* fails = getenv("SRTKIT_FAIL_FTRUNCATE");
  ftruncate_fails_from = fails != NULL ? strtol(fails, NULL, 10) : 0;
  const char* locks = getenv("SRTKIT_FAIL_LOCKS");
  locks_fail = locks != NULL && strcmp(locks, "1") == 0;
}

static int path_ends_with(int fd, const char* suffix) {
  char fd_path[32];
  char target[4096];
  // Bounded by its size; glibc has no snprintf_s.
  // NOLINTNEXTLINE(clang-analyzer-security.insecureAPI.DeprecatedOrUnsafeBufferHandling)
  (void)snprintf(fd_path, sizeof fd_path, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(fd_path, target, sizeof target);
  const size_t size = strlen(suffix);
  return n >= 0 && (size_t)n < sizeof target && (size_t)n >= size &&
         memcmp(target + n - size, suffix, size) == 0;
}

int close(int fd) {
  init();
  const int fails = close_suffix != NULL && path_ends_with(fd, close_suffix);
  const int closed = real_close(fd);
  if (closed != 0 || !fails) return closed;
  errno = EIO;
  return -1;
}

static int ftruncate_fails(void) {
  return ftruncate_fails_from > 0 && ++ftruncate_calls >= ftruncate_fails_from;
}

int ftruncate(int fd, off_t length) {
  init();
  if (!ftruncate_fails()) return real_ftruncate(fd, length);
  errno = EPERM;
  return -1;
}

int ftruncate64(int fd, off64_t length) {
  init();
  if (!ftruncate_fails()) return real_ftruncate64(fd, length);
  errno = EPERM;
  return -1;
}

// Every fcntl command takes at most one argument, an int or a pointer, which
// the calling conventions of Linux's architectures pass alike.
static int fcntl_as(int (*real)(int, int, ...), int fd, int cmd, void* arg) {
  if (locks_fail && (cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW)) {
    errno = ENOLCK;
    return -1;
  }
  return real(fd, cmd, arg);
}

int fcntl(int fd, int cmd, ...) {
  init();
  va_list args;
  va_start(args, cmd);
  void* arg = va_arg(args, void*);
  va_end(args);
  return fcntl_as(real_fcntl, fd, cmd, arg);
}

// The name that glibc's headers give fcntl where files are 64-bit. On 32-bit
// systems the plain fcntl reads a lock as 32-bit offsets: each goes on to its own.
int fcntl64(int fd, int cmd, ...) {
  init();
  va_list args;
  va_start(args, cmd);
  void* arg = va_arg(args, void*);
  va_end(args);
  return fcntl_as(real_fcntl64, fd, cmd, arg);
}
