/*
 * Tests zone_abbreviation (initials, first three letters, upper-casing and the empty name) and
 * apply_startup_defaults (the fields it sets and its RESET and SILENT environment tests).
 */
#include "base/settings.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "base/run_state.h"

namespace {

TEST(ZoneAbbreviationTest, InitialsOrFirstThreeLetters) {
  struct {
    const char* name;
    const char* abbreviation;
  } cases[] = {
      {"Eastern Standard Time", "EST"},
      {"Central Europe Standard Time", "CES"},
      {"EST", "EST"},
      {"est5edt", "EST"},
      {"CET", "CET"},
      {"X", "X"},
      {"", "TZ0"},
      {"utc", "UTC"},
  };
  // "Central Europe Standard Time" gives four initials, cut to "CES"; an empty name gives "TZ0".
  for (const auto& c : cases) EXPECT_EQ(zone_abbreviation(c.name), c.abbreviation) << c.name;
}

// putenv keeps the text it is given: static storage.
char reset_none[] = "RESET=NONE";
char reset_off[] = "RESET=OFF";
char reset_empty[] = "RESET=";
char silent_on[] = "SILENT=on";
char silent_one[] = "SILENT=1";
char silent_empty[] = "SILENT=";

// The cases show the environment test upper-cases the value and looks for ON inside it: "on" and
// "NONE" count, while "1", "OFF" and an empty value do not.
TEST(StartupDefaultsTest, SetsTheNonZeroDefaultsAndReadsTheEnvironment) {
  struct {
    char* reset;
    char* silent;
    int want_reset;
    int want_silent;
  } cases[] = {
      {reset_none, silent_on, 1, 1},  // NONE contains ON; the value is upper-cased
      {reset_off, silent_one, 0, 0},
      {reset_empty, silent_empty, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reset) + " " + c.silent);
    ASSERT_EQ(putenv(c.reset), 0);
    ASSERT_EQ(putenv(c.silent), 0);
    // zulu is set to 1 and secondary_list to null, so the test can see that the defaults change
    // them.
    settings = Settings{};
    settings.zulu = 1;
    option_values = OptionValues{};
    secondary_list = nullptr;
    run_totals.start_time = 0;
    std::time_t before = std::time(nullptr);
    apply_startup_defaults();
    EXPECT_EQ(settings.reset, c.want_reset);
    EXPECT_EQ(settings.silent, c.want_silent);
    EXPECT_EQ(settings.zulu, 0);
    EXPECT_EQ(settings.time_kind, 'w');
    EXPECT_EQ(settings.show_times, 1);
    EXPECT_EQ(secondary_list, stderr);
    // The start time is taken during the call, so it cannot be earlier than `before`.
    EXPECT_GE(run_totals.start_time, static_cast<std::int64_t>(before));
    EXPECT_FALSE(option_values.tz_name.empty());
    EXPECT_LE(option_values.tz_name.size(), 3u);
  }
  // Leaves both variables empty, which the third case shows reads as off.
  putenv(reset_empty);
  putenv(silent_empty);
}

}  // namespace
