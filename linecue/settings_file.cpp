#include "settings_file.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "decimal_number.h"
#include "line_reader.h"
#include "platform.h"
#include "text_encoding.h"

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

// atof's reading, with a decimal point or comma: leading white space skipped,
// the longest number prefix, 0.0 when there is none.
double read_number(std::string_view text) {
  std::size_t length = 0;
  return read_decimal(text, length);
}

// Applies each line of text that has its '\n' and keeps the rest, the start of
// a line to come.
void apply_whole_lines(std::string& text, TimingValues& values) {
  std::size_t begin = 0;
  for (std::size_t nl = 0; (nl = text.find('\n', begin)) != std::string::npos; begin = nl + 1)
    apply_settings_line(std::string_view(text).substr(begin, nl + 1 - begin), values);
  text.erase(0, begin);
}

// Decodes the rest of a UTF-16 file piece by piece, so that no more than its
// longest line is held.
void apply_utf16_lines(LineReader& reader, std::string_view first, bool big_endian,
                       TimingValues& values) {
  Utf16Decoder decoder(big_endian);
  std::string text;
  std::string_view piece = first;
  do {
    decoder.decode(piece, text);
    apply_whole_lines(text, values);
  } while (reader.next(piece));
  apply_settings_line(text, values);
}

// Applies every line of the file in whichever of Notepad's encodings it is.
void apply_lines(LineReader& reader, TimingValues& values) {
  std::string_view line;
  if (!reader.next(line)) return;
  const TextEncoding encoding = take_byte_order_mark(line);
  if (encoding != TextEncoding::kUtf8) {
    apply_utf16_lines(reader, line, encoding == TextEncoding::kUtf16Be, values);
    return;
  }
  do {
    apply_settings_line(line, values);
  } while (reader.next(line));
}

}  // namespace

void apply_settings_line(std::string_view line, TimingValues& values) {
  if (line.empty() || line[0] == '\n' || line[0] == '\r') return;
  std::string_view rest = line;
  const std::string_view token_1 = take_run(rest);
  const std::string_view token_2 = take_run(rest);
  if (token_1 == "length") {
    values.len_sec = read_number(token_2);
  } else if (token_1 == "interval") {
    values.iv = read_number(token_2);
  }
}

bool read_settings_file(const platform::Path& path, TimingValues& values) {
  // Read only: once its bytes are in, how the close goes changes nothing.
  const platform::OpenFile file(platform::open_input(path));
  if (file.fd() < 0) return false;
  TimingValues from_file = values;
  // A CR before a line end is the line's own to ignore, and in UTF-16 a byte
  // 0x0D before 0x0A is half a character: bytes as read.
  LineReader reader(file.fd(), 4096, 0, true);
  apply_lines(reader, from_file);
  if (reader.error() != 0) return false;
  values = from_file;
  return true;
}

TimingValues load_settings() {
  TimingValues values;
  // The first file that opens and reads is the only one: files are not merged.
  const std::vector<platform::Path> folders = platform::settings_folders("srtkit");
  if (std::any_of(folders.begin(), folders.end(), [&](const platform::Path& dir) {
        return read_settings_file(dir + platform::ascii_path(initname), values);
      })) {
    return values;
  }
  std::printf("Initial Setup Error: App name is different! Convert with default name.\n");
  return values;
}
