#include "console_frame.h"
#include "cue_writer.h"

int main(int argc, char** argv) { return run_tool(linecue_profile, argc, argv, linecue_body); }
