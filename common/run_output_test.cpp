#include "run_output.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "temp_dir.h"

namespace {

#ifndef _WIN32
enum class Stage { opened, started, finished, discarded };

// Takes the run's output to the stage and then ends as an interrupt ends it,
// in a child process of its own: the run's state is one per process.
void run_to(const platform::Path& path, Stage stage) {
  if (run_output::open(path, "out.srt", -1) != run_output::Opened::ok) std::_Exit(2);
  if (stage == Stage::started || stage == Stage::finished) {
    if (!run_output::start()) std::_Exit(3);
  }
  if (stage == Stage::finished && !run_output::finish()) std::_Exit(4);
  if (stage == Stage::discarded) run_output::discard();
  (void)raise(SIGTERM);
}

// What an interrupt leaves at each stage: an output this run created, or one
// it started to replace, goes; an existing one not yet emptied, and a
// finished one, stay.
TEST(RunOutputDeathTest, AnInterruptLeavesWhatHeldBeforeOrAWholeOutput) {
  if (std::getenv("QEMU_LD_PREFIX") != nullptr) {
    GTEST_SKIP() << "under qemu-user (7.2) a forked child that a signal ends spins forever";
  }
  const struct {
    const char* name;
    Stage stage;
    bool existed;
    bool stays;
  } rows[] = {
      {"created, at once", Stage::opened, false, false},
      {"created and started", Stage::started, false, false},
      {"created and finished", Stage::finished, false, true},
      {"existing, not started", Stage::opened, true, true},
      {"existing and started", Stage::started, true, false},
      {"existing and finished", Stage::finished, true, true},
      {"existing, discarded before it started", Stage::discarded, true, true},
      {"created, discarded", Stage::discarded, false, false},
  };
  for (const auto& r : rows) {
    const TempDir dir;
    const platform::Path path = dir.file("out.srt", "old");
    if (!r.existed) std::filesystem::remove(path);
    EXPECT_EXIT(run_to(path, r.stage), testing::KilledBySignal(SIGTERM), "") << r.name;
    EXPECT_EQ(r.stays, std::filesystem::exists(path)) << r.name;
    if (r.stays && r.existed && r.stage != Stage::finished) {
      EXPECT_EQ(3, std::filesystem::file_size(path)) << r.name << ": not emptied";
    }
  }
}
#endif

}  // namespace
