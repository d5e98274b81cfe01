// An environment variable set, or unset, for the life of the object.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class ScopedEnv {
 public:
  // value null: the variable is unset. In setenv's order.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    put(value);
  }
  ~ScopedEnv() { put(old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void put(const char* value) const {
#ifdef _WIN32
    // An empty value removes the variable on Windows: no test sets one there.
    (void)_putenv_s(name_.c_str(), value != nullptr ? value : "");
#else
    if (value != nullptr) {
      (void)setenv(name_.c_str(), value, 1);
    } else {
      (void)unsetenv(name_.c_str());
    }
#endif
  }

  std::string name_;
  std::optional<std::string> old_;
};
