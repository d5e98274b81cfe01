/*
 * Hands tool_profile and the command line to run_tool, whose result becomes the exit status.
 */
#include "console_frame.h"

int main(int argc, char** argv) { return run_tool(tool_profile, argc, argv); }
