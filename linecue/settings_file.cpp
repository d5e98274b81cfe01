#include "settings_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "line_reader.h"
#include "platform.h"

namespace {

const char initname[] = "initsrt.txt";

// The next run of bytes holding no '=', after the '=' bytes in front of it.
std::string_view take_run(std::string_view& rest) {
  const std::size_t begin = rest.find_first_not_of('=');
  if (begin == std::string_view::npos) return {};
  rest.remove_prefix(begin);
  const std::string_view run = rest.substr(0, rest.find('='));
  rest.remove_prefix(run.size());
  return run;
}

// atof's reading: leading white space skipped, the longest number prefix in
// the user's locale, 0.0 when there is none.
double read_number(std::string_view text) {
  return std::strtod(std::string(text).c_str(), nullptr);
}

}  // namespace

void apply_settings_line(std::string_view line, double& len_sec, double& iv) {
  if (line.empty() || line[0] == '\n' || line[0] == '\r') return;
  std::string_view rest = line;
  const std::string_view token_1 = take_run(rest);
  const std::string_view token_2 = take_run(rest);
  if (token_1 == "length") {
    len_sec = read_number(token_2);
  } else if (token_1 == "interval") {
    iv = read_number(token_2);
  }
}

bool read_settings_file(const platform::Path& path, double& len_sec, double& iv) {
  const int fd = platform::open_input(path);
  if (fd < 0) return false;
  double file_len_sec = len_sec;
  double file_iv = iv;
  LineReader reader(fd, 4096);
  std::string_view line;
  while (reader.next(line)) apply_settings_line(line, file_len_sec, file_iv);
  const bool read = reader.error() == 0;
  platform::close_file(fd);
  if (!read) return false;
  len_sec = file_len_sec;
  iv = file_iv;
  return true;
}

void load_settings(double& len_sec, double& iv) {
  len_sec = 0.0;
  iv = 0.0;
  // The first file that opens and reads is the only one: files are not merged.
  const std::vector<platform::Path> folders = platform::settings_folders("srtkit");
  if (std::any_of(folders.begin(), folders.end(), [&](const platform::Path& dir) {
        return read_settings_file(dir + platform::ascii_path(initname), len_sec, iv);
      })) {
    return;
  }
  std::printf("Initial Setup Error: App name is different! Convert with default name.\n");
}
