#include "decimal_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

struct Reading {
  double value;
  std::size_t length;
};

Reading read(std::string_view text) {
  Reading r{};
  r.value = read_decimal(text, r.length);
  return r;
}

// Sets the numeric locale to the first of the names the system takes; the
// test locales are made in the build folder (the test make_locales).
bool use_numeric_locale(std::initializer_list<const char*> names) {
#ifndef _WIN32
  (void)setenv("LOCPATH", TEST_LOCALES_DIR, 1);
#endif
  for (const char* name : names) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) return true;
  }
  return false;
}

class ReadDecimal : public testing::Test {
 protected:
  void TearDown() override { (void)std::setlocale(LC_NUMERIC, "C"); }

  // The same readings in every locale: only the bytes of the text count.
  static void expect_readings() {
    const struct {
      const char* text;
      double value;
      std::size_t length;
    } rows[] = {
        {"2.33", 2.33, 4},   {"2,33", 2.33, 4},   {"  0,55 seconds", 0.55, 6},
        {"-2,5", -2.5, 4},   {",5", 0.5, 2},      {"7", 7.0, 1},
        {"7,", 7.0, 2},      {"1.5,3", 1.5, 3},  // the first separator met is the number's
        {"1,5.3", 1.5, 3},   {"1,5,3", 1.5, 3},   {"1.5.3", 1.5, 3},
        {"12 ,5", 12.0, 2},  // a separator after the number's end is no part of it
        {"1,e2", 100.0, 4},  {"1e2,5", 100.0, 3}, {"0x1,8p1", 3.0, 7},
        {"2.33\n", 2.33, 4}, {"abc", 0.0, 0},     {",", 0.0, 0},
        {"", 0.0, 0},        {"  ", 0.0, 0},
    };
    for (const auto& r : rows) {
      const Reading got = read(r.text);
      EXPECT_DOUBLE_EQ(r.value, got.value) << r.text;
      EXPECT_EQ(r.length, got.length) << r.text;
    }
    EXPECT_TRUE(std::isinf(read("inf,5").value));
    EXPECT_EQ(3U, read("inf,5").length);
  }
};

TEST_F(ReadDecimal, PointLocale) {
  ASSERT_NE(nullptr, std::setlocale(LC_NUMERIC, "C"));
  expect_readings();
}

TEST_F(ReadDecimal, CommaLocale) {
  ASSERT_TRUE(use_numeric_locale({"de_DE.UTF-8", "de-DE"}));
  ASSERT_STREQ(",", std::localeconv()->decimal_point);
  expect_readings();
}

#ifndef _WIN32
// The separator U+066B is two bytes in UTF-8; the length counts the text's own.
TEST_F(ReadDecimal, SeparatorOfTwoBytes) {
  ASSERT_TRUE(use_numeric_locale({"ps_AF.UTF-8"}));
  ASSERT_STREQ("\xD9\xAB", std::localeconv()->decimal_point);
  expect_readings();
}
#endif

}  // namespace
