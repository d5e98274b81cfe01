// The settings file "initsrt.txt", the user's own or the one beside the
// executable: lines of key=value with the keys "length" and "interval", in
// seconds with a decimal point or comma, in UTF-8 (with or without a
// byte-order mark) or UTF-16 with a mark.
#pragma once

#include <string_view>

#include "platform.h"
#include "timing_values.h"

// Applies one line as read, line end included; other keys are ignored.
void apply_settings_line(std::string_view line, TimingValues& values);

// Applies every line of the file; false, changing neither value, when it
// cannot be opened or read to its end.
bool read_settings_file(const platform::Path& path, TimingValues& values);

// The values of the first settings file that reads in
// platform::settings_folders() (the user's, then the one beside the
// executable), or none given after saying that none was found.
TimingValues load_settings();
