// A folder of a test's own for files that code opens by name.
#pragma once

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "platform.h"

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      // Names in the system's own characters: no conversion is needed.
      const std::filesystem::path dir =
          base / platform::ascii_path("srtkit-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(dir, error)) path_ = dir;
    }
  }
  ~TempDir() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The path of that ASCII name in the folder, for a file or folder the test makes;
  // one that leads nowhere when there is no folder, so that the test fails.
  [[nodiscard]] platform::Path path(std::string_view name) const {
    if (path_.empty()) return platform::ascii_path("no/temporary/folder");
    return (path_ / platform::ascii_path(name)).native();
  }

  // The path of a new file of that ASCII name in the folder holding the bytes; a
  // path that leads nowhere when it could not be made whole, so that the test fails.
  // A name and then its bytes, as everywhere.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  [[nodiscard]] platform::Path file(std::string_view name, std::string_view bytes) const {
    if (path_.empty()) return platform::ascii_path("no/temporary/folder");
    platform::Path file = path(name);
    // Not an ofstream, whose set-up crashes in the Windows test build.
#ifdef _WIN32
    std::FILE* out = _wfopen(file.c_str(), L"wb");
#else
    std::FILE* out = std::fopen(file.c_str(), "wb");
#endif
    if (out == nullptr) return platform::ascii_path("no/such/file");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) return platform::ascii_path("no/such/file");
    return file;
  }

 private:
  std::filesystem::path path_;
};
