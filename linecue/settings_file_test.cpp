/*
 * Checks how the text of a settings file becomes timing values, and what is left when there is no
 * file to read. The table's rows go through parse, which writes each text to a file in a new
 * temporary folder and reads it back. The load_settings cases steer the search for the file by
 * environment variables, which have to be set before the call and are restored when the test ends.
 */
#include "settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scoped_env.h"
#include "temp_dir.h"

namespace {

// The values that read_settings_file takes from a file of these bytes.
TimingValues parse(const std::string& bytes) {
  const TempDir dir;
  TimingValues v;
  // A file with no known key, or an empty one, still counts as read. A failure is recorded here,
  // but v is returned all the same.
  EXPECT_TRUE(read_settings_file(dir.file("initsrt.txt", bytes), v));
  return v;
}

TEST(SettingsFile, ReadsLengthAndInterval) {
  // The closing 1 is too small to change the double, so the whole value reads as exactly 1.5.
  const std::string long_value = "length=1.5" + std::string(1000, '0') + "1\n";
  // Read in 255-byte pieces, the key after the cut would set the length.
  const std::string long_key = std::string(255, 'a') + "length=5\n";
  // The key is matched whole, blanks and line end included: "length\n" leaves an earlier 3.0
  // alone, but a final "length" without a line end matches and sets 0.0. A run of equals signs
  // separates like one.
  const struct {
    const char* name;
    std::string in;
    double len_sec, iv;
  } rows[] = {
      {"both", "length=2.33\ninterval=0.55\n", 2.33, 0.55},
      {"length alone", "length=3\n", 3.0, 0.0},
      {"cr lf", "length=2.5\r\ninterval=1\r\n", 2.5, 1.0},
      {"blank before the equals sign", "length = 2\n", 0.0, 0.0},
      {"blank after the key start", " length=2\n", 0.0, 0.0},
      {"double equals", "length==2\n", 2.0, 0.0},
      {"leading equals", "=length=2\n", 2.0, 0.0},
      {"value ends at the next equals", "length=2=3\n", 2.0, 0.0},
      {"keys are case-sensitive", "LENGTH=2\nInterval=3\n", 0.0, 0.0},
      {"later line wins", "length=1\nlength=4\n", 4.0, 0.0},
      {"a later zero wins too", "length=2\ninterval=3\nlength=0\ninterval=0.0\n", 0.0, 0.0},
      {"trailing text after the number", "interval=0.75 seconds\n", 0.0, 0.75},
      {"blanks before the number", "interval=  0.25\n", 0.0, 0.25},
      {"no number", "length=abc\n", 0.0, 0.0},
      {"key alone at the end", "length=3\nlength", 0.0, 0.0},
      {"a line end is part of the key", "length=3\nlength\ninterval\r\n", 3.0, 0.0},
      {"key and equals at the end", "interval=2\ninterval=", 0.0, 0.0},
      {"empty lines skipped", "\n\r\nlength=2\n", 2.0, 0.0},
      {"equals signs only", "===\n===", 0.0, 0.0},
      {"other keys ignored", "speed=3\nlength=1\n", 1.0, 0.0},
      {"long value is one value", long_value, 1.5, 0.0},
      {"long line is one line", long_key, 0.0, 0.0},
      {"empty file", "", 0.0, 0.0},
  };
  for (const auto& r : rows) {
    const TimingValues v = parse(r.in);
    EXPECT_EQ(r.len_sec, v.len_sec) << r.name;
    EXPECT_EQ(r.iv, v.iv) << r.name;
  }
}

// The test runs from a folder without a settings file (see CMakeLists.txt),
// and no user's folder is given.
TEST(SettingsFile, MissingFileIsReported) {
  // Both are unset so that a settings file of whoever runs the test cannot be picked up.
  const ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
  const ScopedEnv home("HOME", nullptr);
  testing::internal::CaptureStdout();
  const TimingValues v = load_settings();
  EXPECT_EQ("Initial Setup Error: App name is different! Convert with default name.\n",
            testing::internal::GetCapturedStdout());
  // settle_timing_values asks for a value equal to 0.0.
  EXPECT_EQ(0.0, v.len_sec);
  EXPECT_EQ(0.0, v.iv);
}

#ifndef _WIN32
// A value the user's file lacks stays 0.0, to be asked for; nothing is missing.
TEST(SettingsFile, TheUsersFileIsReadFromXdgConfigHome) {
  const TempDir dir;
  // Opening a file for writing creates no folders, so the test stops here without them.
  ASSERT_TRUE(std::filesystem::create_directories(dir.path("config/srtkit")));
  (void)dir.file("config/srtkit/initsrt.txt", "length=3\n");
  const ScopedEnv xdg("XDG_CONFIG_HOME", dir.path("config").c_str());
  testing::internal::CaptureStdout();
  const TimingValues v = load_settings();
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_EQ(3.0, v.len_sec);
  EXPECT_EQ(0.0, v.iv);
}
#endif

TEST(SettingsFile, UnreadableFileSetsNothing) {
  // Neither value is the default 0.0, so a failed read that reset them would show too.
  TimingValues v{.len_sec = 7.0, .iv = 7.0};
  EXPECT_FALSE(read_settings_file(platform::ascii_path("no/such/initsrt.txt"), v));
#ifndef _WIN32
  // Opens, then fails its first read.
  EXPECT_FALSE(read_settings_file(platform::ascii_path("/proc/self/mem"), v));
#endif
  EXPECT_EQ(7.0, v.len_sec);
  EXPECT_EQ(7.0, v.iv);
}

}  // namespace
