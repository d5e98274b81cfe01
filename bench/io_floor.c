/* The floor of a tool's time: a plain loop that reads IN in blocks of 1 MiB
 * and writes OUT_BYTES bytes of them to OUT, in step with the reading, as a
 * tool that makes OUT_BYTES of output from IN would at the least.
 * Usage: io_floor IN OUT OUT_BYTES */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

enum { kBlock = 1 << 20 };

static int write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0) return 0;
    p += w;
    n -= (size_t)w;
  }
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: io_floor IN OUT OUT_BYTES\n");
    return 2;
  }
  const int in = open(argv[1], O_RDONLY);
  if (in < 0) {
    perror(argv[1]);
    return 1;
  }
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) {
    perror(argv[2]);
    return 1;
  }
  const off_t in_bytes = lseek(in, 0, SEEK_END);
  if (in_bytes < 0 || lseek(in, 0, SEEK_SET) != 0) {
    perror(argv[1]);
    return 1;
  }
  const double out_per_in = in_bytes == 0 ? 0.0 : strtod(argv[3], NULL) / (double)in_bytes;
  static char buf[kBlock];
  long long read_total = 0;
  long long written = 0;
  for (;;) {
    const ssize_t n = read(in, buf, kBlock);
    if (n < 0) {
      perror(argv[1]);
      return 1;
    }
    if (n == 0) break;
    read_total += n;
    /* The output's share of what has been read, in blocks of at most 1 MiB. */
    const long long due = (long long)((double)read_total * out_per_in);
    while (written < due) {
      const long long step = due - written < kBlock ? due - written : kBlock;
      if (!write_all(out, buf, (size_t)step)) {
        perror(argv[2]);
        return 1;
      }
      written += step;
    }
  }
  if (close(out) != 0) {
    perror(argv[2]);
    return 1;
  }
  return 0;
}
