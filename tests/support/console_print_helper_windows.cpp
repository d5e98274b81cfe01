// Run by platform_test on a pseudo console: prints a line of Japanese through
// platform::print_utf8 with standard output on the console, set to code page
// 1252, which holds none of its characters.
#include <windows.h>

#include "platform.h"

int main() {
  // Started without standard handles, so that none of the test's own is used.
  const HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE || !SetStdHandle(STD_OUTPUT_HANDLE, console) ||
      !SetConsoleOutputCP(1252))
    return 2;
  platform::print_utf8("長さ 2.330 間隔 0.550 秒\n");
  return 0;
}
