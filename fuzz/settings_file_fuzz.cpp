// read_settings_file takes what a machine reading the file's text one byte at a
// time takes, whatever its encoding and decimal separator, and a line
// "key=number" added at the end sets exactly that number.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "settings_file.h"

namespace {

// The file's text with its mark taken off; in UTF-16 each unit beyond ASCII
// becomes the byte 0x80: keys and values are ASCII, so no other byte counts.
std::string text_slowly(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  const bool le = bytes.starts_with("\xFF\xFE");
  if (!le && !bytes.starts_with("\xFE\xFF")) return std::string(bytes);
  std::string text;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    const unsigned unit = le ? b << 8 | a : a << 8 | b;
    text += unit < 0x80 ? static_cast<char>(unit) : '\x80';
  }
  return text;
}

// atof's reading with '.' as the separator or with ',': whichever reads the
// longer number (the test runs in the C locale).
double number_slowly(const std::string& value) {
  std::string comma = value;
  std::transform(value.begin(), value.end(), comma.begin(), [](char c) {
    return c == ',' ? '.' : c == '.' ? ',' : c;
  });
  char* point_end = nullptr;
  char* comma_end = nullptr;
  const double point = std::strtod(value.c_str(), &point_end);
  const double with_comma = std::strtod(comma.c_str(), &comma_end);
  return comma_end - comma.c_str() > point_end - value.c_str() ? with_comma : point;
}

// The settings rule as a machine that sees one byte at a time and knows of
// lines only at their ends: a line that starts with a line end is passed over;
// after any '=' bytes comes the key, up to the next '='; after '=' bytes again
// the value, up to the next '='; the rest of the line is passed over. A line
// end inside the key or the value belongs to it. At the end of each line a key
// "length" or "interval" takes its value as number_slowly reads it.
class SettingsMachine {
 public:
  void feed(char c) {
    switch (state_) {
      case State::kLineStart:
        if (c == '\n') return;
        if (c == '\r') {
          state_ = State::kPassOver;
          break;
        }
        state_ = State::kBeforeKey;
        [[fallthrough]];
      case State::kBeforeKey:
        if (c == '=') break;
        state_ = State::kKey;
        [[fallthrough]];
      case State::kKey:
        if (c == '=') {
          state_ = State::kBeforeValue;
        } else {
          key_ += c;
        }
        break;
      case State::kBeforeValue:
        if (c == '=') break;
        state_ = State::kValue;
        [[fallthrough]];
      case State::kValue:
        if (c == '=') {
          state_ = State::kPassOver;
        } else {
          value_ += c;
        }
        break;
      case State::kPassOver:
        break;
    }
    if (c == '\n') end_line();
  }

  // The end of the bytes ends a line too.
  void finish() {
    if (state_ != State::kLineStart) end_line();
  }

  [[nodiscard]] double len_sec() const { return len_sec_; }
  [[nodiscard]] double iv() const { return iv_; }

 private:
  enum class State { kLineStart, kBeforeKey, kKey, kBeforeValue, kValue, kPassOver };

  void end_line() {
    if (key_ == "length") len_sec_ = number_slowly(value_);
    if (key_ == "interval") iv_ = number_slowly(value_);
    key_.clear();
    value_.clear();
    state_ = State::kLineStart;
  }

  State state_ = State::kLineStart;
  double len_sec_ = 0.0;
  double iv_ = 0.0;
  std::string key_;
  std::string value_;
};

TimingValues read_settings(std::string_view bytes) {
  const int fd = memory_file(bytes);
  TimingValues v;
  FUZZ_CHECK(read_settings_file("/proc/self/fd/" + std::to_string(fd), v));
  FUZZ_CHECK(platform::close_file(fd));
  return v;
}

// Bit for bit, so that a NaN read from the file matches itself and -0 is not 0.
std::uint64_t bits(double d) {
  std::uint64_t u = 0;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

// A finite number of 0 or more from the input's first bytes, and its text in a
// form that strtod reads back exactly.
double pick_number(std::string_view bytes, std::string& text) {
  double x = 2.33;
  if (bytes.size() >= 8) std::memcpy(&x, bytes.data(), 8);
  x = std::fabs(x);
  if (!std::isfinite(x)) x = 0.55;
  char buf[64];
  const bool hex = !bytes.empty() && (bytes.back() & 1) != 0;
  const int n = std::snprintf(buf, sizeof buf, hex ? "%a" : "%.17g", x);
  FUZZ_CHECK(n > 0 && static_cast<std::size_t>(n) < sizeof buf);
  text.assign(buf, static_cast<std::size_t>(n));
  return x;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const TimingValues got = read_settings(bytes);
  SettingsMachine machine;
  for (const char c : text_slowly(bytes)) machine.feed(c);
  machine.finish();
  FUZZ_CHECK(bits(machine.len_sec()) == bits(got.len_sec));
  FUZZ_CHECK(bits(machine.iv()) == bits(got.iv));

  // After a line end, one more line of a key and a number sets that value
  // exactly and leaves the other as the file gave it; in UTF-16 the line
  // would have to be UTF-16 too.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return 0;
  std::string number;
  const double x = pick_number(bytes, number);
  const bool length = size % 2 == 0;
  const TimingValues before = read_settings(bytes + "\n");
  const TimingValues after =
      read_settings(bytes + "\n" + (length ? "length=" : "interval=") + number + "\n");
  FUZZ_CHECK(bits(x) == bits(length ? after.len_sec : after.iv));
  FUZZ_CHECK(bits(length ? before.iv : before.len_sec) == bits(length ? after.iv : after.len_sec));
  return 0;
}
