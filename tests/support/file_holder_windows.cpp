// Holds a file open for reading as another program would (an editor, an
// indexer, an antivirus scanner), sharing what its second argument names:
// "r" reading, "w" writing, "d" deletion, "-" nothing. Prints "held" once the
// file is open, and holds it until its standard input ends.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  DWORD sharing = 0;
  if (std::wcschr(argv[2], L'r') != nullptr) sharing |= FILE_SHARE_READ;
  if (std::wcschr(argv[2], L'w') != nullptr) sharing |= FILE_SHARE_WRITE;
  if (std::wcschr(argv[2], L'd') != nullptr) sharing |= FILE_SHARE_DELETE;
  const HANDLE file = CreateFileW(argv[1], GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::printf("held\n");
  (void)std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  CloseHandle(file);
  return 0;
}
