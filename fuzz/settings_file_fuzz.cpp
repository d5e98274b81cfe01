// read_settings_file takes what a machine reading the same bytes one at a time
// takes, and a line "key=number" added at the end sets exactly that number.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "settings_file.h"

namespace {

// The settings rule as a machine that sees one byte at a time and knows of
// lines only at their ends: a line that starts with a line end is passed over;
// after any '=' bytes comes the key, up to the next '='; after '=' bytes again
// the value, up to the next '='; the rest of the line is passed over. A line
// end inside the key or the value belongs to it. At the end of each line a key
// "length" or "interval" takes its value as atof reads it.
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
    if (key_ == "length") len_sec_ = std::strtod(value_.c_str(), nullptr);
    if (key_ == "interval") iv_ = std::strtod(value_.c_str(), nullptr);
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

struct Values {
  double len_sec, iv;
};

Values read_settings(std::string_view bytes) {
  const int fd = memory_file(bytes);
  Values v{0.0, 0.0};
  FUZZ_CHECK(read_settings_file("/proc/self/fd/" + std::to_string(fd), v.len_sec, v.iv));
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
  const Values got = read_settings(bytes);
  SettingsMachine machine;
  for (const char c : bytes) machine.feed(c);
  machine.finish();
  FUZZ_CHECK(bits(machine.len_sec()) == bits(got.len_sec));
  FUZZ_CHECK(bits(machine.iv()) == bits(got.iv));

  // After a line end, one more line of a key and a number sets that value
  // exactly and leaves the other as the file gave it.
  std::string number;
  const double x = pick_number(bytes, number);
  const bool length = size % 2 == 0;
  const Values before = read_settings(bytes + "\n");
  const Values after =
      read_settings(bytes + "\n" + (length ? "length=" : "interval=") + number + "\n");
  FUZZ_CHECK(bits(x) == bits(length ? after.len_sec : after.iv));
  FUZZ_CHECK(bits(length ? before.iv : before.len_sec) == bits(length ? after.iv : after.len_sec));
  return 0;
}
