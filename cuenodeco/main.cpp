#include "console_frame.h"
#include "tag_stripped_copy.h"

// Windows hands wmain the arguments in UTF-16 (-municode), so that a name
// outside the system's code page arrives whole.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  return run_tool(cuenodeco_profile, argc, argv, cuenodeco_body);
}
#else
int main(int argc, char** argv) { return run_tool(cuenodeco_profile, argc, argv, cuenodeco_body); }
#endif
