// Makes chosen calls of a tool fail, for the end-to-end cases; loaded with
// LD_PRELOAD, switched on by the environment:
//   SRTKIT_FAIL_CLOSE=w  close() of a regular file open for writing closes it,
//   SRTKIT_FAIL_CLOSE=r  or of one open for reading only, then fails with EIO,
//                        as NFS reports a write it could not make. The file is
//                        told by its descriptor, as the run's new file has no
//                        name of its own.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int (*real_close)(int);
static int close_fails_mode = -1;  // O_WRONLY or O_RDONLY; -1: never

// Read at load, as the calls may come from a signal handler, and again at the
// first call made before that: a program the library is also loaded into (such
// as setpriv, which starts the tool) may close files in a constructor that
// runs first.
__attribute__((constructor)) static void init(void) {
  if (real_close != NULL) return;
  real_close = (int (*)(int))dlsym(RTLD_NEXT, "close");
  const char* mode = getenv("SRTKIT_FAIL_CLOSE");
  if (mode != NULL && strcmp(mode, "w") == 0) close_fails_mode = O_WRONLY;
  if (mode != NULL && strcmp(mode, "r") == 0) close_fails_mode = O_RDONLY;
}

static int close_fails(int fd) {
  struct stat st;
  const int flags = fcntl(fd, F_GETFL);
  return close_fails_mode >= 0 && flags >= 0 && (flags & O_PATH) == 0 &&
         (flags & O_ACCMODE) == close_fails_mode && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

int close(int fd) {
  init();
  const int fails = close_fails(fd);
  const int closed = real_close(fd);
  if (closed != 0 || !fails) return closed;
  errno = EIO;
  return -1;
}
