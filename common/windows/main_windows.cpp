#include "console_frame.h"

// The runtime expands an argument holding '*' or '?' into the matching names
// before wmain, as a Windows console program's runtime does; the first is
// converted. It matches the wide argument, so a character outside the code page
// cannot arrive as a '?' that matches some other file.
extern "C" {
int _dowildcard = -1;
}

// Windows hands wmain the arguments in UTF-16 (-municode), so that a name
// outside the system's code page arrives whole.
int wmain(int argc, wchar_t** argv) { return run_tool(tool_profile, argc, argv); }
