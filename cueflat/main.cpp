/*
 * Hands the command line to run_tool and returns its result as exit status.
 */
#include "console_frame.h"
#include "text_extraction.h"

int main(int argc, char** argv) { return run_tool(cueflat_profile, argc, argv, cueflat_body); }
