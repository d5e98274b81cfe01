// A fuzz target's check run on inputs kept on disk, without libFuzzer, so that
// the test suite replays every corpus: each argument is a file or a folder of
// files, as libFuzzer takes them. A failed check aborts, failing the test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The files an argument names, in a fixed order.
std::vector<std::filesystem::path> inputs(const std::filesystem::path& arg) {
  if (!std::filesystem::is_directory(arg)) return {arg};
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(arg)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool replay(const std::filesystem::path& file) {
  // Named first: if the check aborts, the last name shown is the input that broke it.
  (void)std::fprintf(stderr, "%s\n", file.c_str());
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) {
    std::perror(file.c_str());
    return false;
  }
  (void)LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    for (const auto& file : inputs(argv[i])) {
      if (!replay(file)) return 1;
      ++replayed;
    }
  }
  // A replay of nothing would pass without checking anything.
  if (replayed == 0) {
    (void)std::fprintf(stderr, "no input to replay\n");
    return 1;
  }
  (void)std::fprintf(stderr, "%zu inputs replayed\n", replayed);
  return 0;
}
