#include "console_frame.h"
#include "tag_stripped_copy.h"

int main(int argc, char** argv) { return run_tool(cuenodeco_profile, argc, argv, cuenodeco_body); }
