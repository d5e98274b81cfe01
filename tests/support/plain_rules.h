// The tools' rules written plainly, a line and a byte at a time, as the
// references that the fast code is checked against.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The lines of the bytes, each with its '\n'; the last one may have none.
inline std::vector<std::string> split_lines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t nl = bytes.find('\n');
    const std::size_t stop = nl == std::string_view::npos ? bytes.size() : nl + 1;
    lines.emplace_back(bytes.substr(0, stop));
    bytes.remove_prefix(stop);
  }
  return lines;
}

// What the C runtime's scan says of the line. A NUL byte counts as an ordinary
// byte of a word: it becomes an 'x', which the scan reads past.
inline bool sscanf_reads_timing_line(std::string_view line) {
  std::string text(line);
  std::replace(text.begin(), text.end(), '\0', 'x');
  char start_str[20];
  char end_str[20];
  return std::sscanf(text.c_str(), "%19s --> %19s", start_str, end_str) == 2;
}

// One line without its markup: a '<' and everything up to the first '>' after
// it go; a '<' with no '>' after it on the line is text.
inline std::string strip_tags_plainly(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const std::size_t close = line[i] == '<' ? line.find('>', i) : std::string_view::npos;
    if (close != std::string_view::npos) {
      i = close;
    } else {
      out += line[i];
    }
  }
  return out;
}

// cueflat's output: a line is written, markup removed, when neither it nor the
// next line is a timing line; the last line always is.
inline std::string flatten_plainly(std::string_view bytes) {
  const std::vector<std::string> lines = split_lines(bytes);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i + 1 == lines.size() ||
        (!sscanf_reads_timing_line(lines[i]) && !sscanf_reads_timing_line(lines[i + 1]))) {
      out += strip_tags_plainly(lines[i]);
    }
  }
  return out;
}
