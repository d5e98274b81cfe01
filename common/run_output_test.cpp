#include "run_output.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "temp_dir.h"

namespace {

#ifndef _WIN32
enum class Stage { kOpened, kWritten, kFinished, kDiscarded };

// Takes the run's output to the stage and then ends as an interrupt ends it,
// in a child process of its own: the run's state is one per process.
void run_to(const TempDir& dir, Stage stage) {
  platform::Folder folder;
  platform::Path name;
  if (!platform::open_folder(dir.path("in.srt"), folder, name)) std::_Exit(2);
  if (run_output::open(folder, "out.srt", -1) != run_output::Opened::kOk) std::_Exit(3);
  if (stage != Stage::kOpened && !platform::write_all(run_output::fd(), "new", 3)) std::_Exit(4);
  if (stage == Stage::kFinished && !run_output::finish()) std::_Exit(5);
  if (stage == Stage::kDiscarded) run_output::discard();
  (void)raise(SIGTERM);
}

// What an interrupt leaves at each stage: the name holds what it held until the
// output is finished, and then the whole new output; nothing else is left.
TEST(RunOutputDeathTest, AnInterruptLeavesWhatHeldBeforeOrAWholeOutput) {
  if (std::getenv("QEMU_LD_PREFIX") != nullptr) {
    GTEST_SKIP() << "under qemu-user (7.2) a forked child that a signal ends spins forever";
  }
  const struct {
    const char* name;
    Stage stage;
    bool existed;
    const char* left;  // the bytes at the name, or null: none
  } rows[] = {
      {"created, at once", Stage::kOpened, false, nullptr},
      {"created and written", Stage::kWritten, false, nullptr},
      {"created and finished", Stage::kFinished, false, "new"},
      {"existing, at once", Stage::kOpened, true, "old"},
      {"existing and written", Stage::kWritten, true, "old"},
      {"existing and finished", Stage::kFinished, true, "new"},
      {"existing, discarded", Stage::kDiscarded, true, "old"},
      {"created, discarded", Stage::kDiscarded, false, nullptr},
  };
  for (const auto& r : rows) {
    const TempDir dir;
    const platform::Path path = r.existed ? dir.file("out.srt", "old") : dir.path("out.srt");
    EXPECT_EXIT(run_to(dir, r.stage), testing::KilledBySignal(SIGTERM), "") << r.name;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path(""))) {
      (void)entry;
      ++files;
    }
    EXPECT_EQ(r.left != nullptr ? 1U : 0U, files) << r.name << ": what stays in the folder";
    if (r.left != nullptr) {
      EXPECT_EQ(std::string(r.left).size(), std::filesystem::file_size(path)) << r.name;
    }
  }
}
#endif

}  // namespace
