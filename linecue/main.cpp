#include "console_frame.h"
#include "cue_writer.h"

// Windows hands wmain the arguments in UTF-16 (-municode), so that a name
// outside the system's code page arrives whole.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return run_tool(linecue_profile, argc, argv, linecue_body); }
#else
int main(int argc, char** argv) { return run_tool(linecue_profile, argc, argv, linecue_body); }
#endif
