/*
 * Checks the age-value code: layout codes and fields of date texts, whole-day counts measured from
 * a fixed local noon, the file time of a local calendar time, the defaults and age values written
 * to the global option_values, and atoi-like reading of integers. Expected day counts come from
 * days_from_civil, which is plain calendar arithmetic, so they do not depend on mktime the way the
 * code under test does. The age tests share a fixture that clears option_values and applies the
 * defaults before each test.
 */
#include "base/date_args.h"

#include <cstdint>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "base/settings.h"

namespace {

// 86400 seconds times ten million file-time units per second.
constexpr std::int64_t kUnitsPerDay = 864000000000LL;

struct LayoutCase {
  const char* text;
  int code;
  int month;
  int day;
  int year;
};

TEST(DateLayoutTest, CodesAndFields) {
  // Each row gives the text, its expected layout code, and the fields after date_fields, which
  // adds 1900 to two-digit years and to a year read as 0.
  const LayoutCase cases[] = {
      {"102005", 0, 10, 20, 1905},      // MMDDYY
      {"051020", 0, 5, 10, 1920},       // first number 5: still MMDDYY
      {"201020", 2, 10, 20, 1920},      // YYMMDD
      {"10202005", 4, 10, 20, 2005},    // MMDDYYYY
      {"13012005", 4, 13, 1, 2005},     // first number 13: still MMDDYYYY
      {"20051020", 6, 10, 20, 2005},    // YYYYMMDD
      {"19991231", 6, 12, 31, 1999},
      {"99123101", 2, 12, 31, 1999},    // first number above 20: YYMMDD
      {"10205", 0, 10, 20, 1905},       // 5 characters
      {"1020051", 0, 10, 20, 1905},     // 7 characters
      {"102005 x", 0, 10, 20, 1905},    // blank at 6: class 6
      {"10-20-05", 8, 10, 20, 1905},    // MM-DD-YY
      {"05-10-20", 8, 5, 10, 1920},
      {"99-12-31", 10, 12, 31, 1999},   // YY-MM-DD
      {"10-20-051", 8, 10, 20, 1905},   // 9 characters
      {"10-20-2005", 12, 10, 20, 2005}, // MM-DD-YYYY
      {"2005-12-01", 14, 12, 1, 2005},  // YYYY-MM-DD
      {"10/20/2005a", 12, 10, 20, 2005},
      {"1-2", 8, 1, 0, 1900},           // short text: nothing read past its end
      {"", 8, 0, 0, 1900},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(date_layout(c.text), c.code);
    DateFields f = date_fields(c.text);
    EXPECT_EQ(f.month, c.month);
    EXPECT_EQ(f.day, c.day);
    EXPECT_EQ(f.year, c.year);
  }
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long days_from_civil(int y, int m, int d) {
  // The year is counted from March so that a leap day falls at its end; January and February
  // belong to the year before.
  y -= m <= 2;
  // An era is a 400-year block of 146097 days, and the shift for negative years makes the division
  // floor. For 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097 +
  // 135080 - 719468 gives 0.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::time_t local_noon(int month, int day, int year) {
  std::tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  // tm_isdst -1 lets mktime choose summer or standard time. Noon keeps "now" far from midnight, so
  // the hour by which the code's standard-time midnight can differ does not change a whole-day
  // count.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TEST(DaysBeforeTest, CountsWholeDaysToNow) {
  // A fixed "now" keeps the expected counts independent of the day the test runs.
  const std::time_t now = local_noon(8, 30, 2010);
  const long today = days_from_civil(2010, 8, 30);
  struct {
    const char* text;
    long days;
  } cases[] = {
      {"10-20-2005", today - days_from_civil(2005, 10, 20)},
      {"10/20/2005a", today - days_from_civil(2005, 10, 20)},
      {"2005-12-01", today - days_from_civil(2005, 12, 1)},
      {"20051020", today - days_from_civil(2005, 10, 20)},
      {"01-01-80", today - days_from_civil(1980, 1, 1)},
      {"01-01-05", today - days_from_civil(2005, 1, 1)},  // two-digit 0-9: 2000s
      {"01-01-10", today - days_from_civil(2010, 1, 1)},  // 10 too
      {"99-12-31", today - days_from_civil(1999, 12, 31)},  // year first
      {"990101", today - days_from_civil(1999, 1, 1)},      // YYMMDD
      {"010105", today - days_from_civil(2005, 1, 1)},      // MMDDYY
      {"08-30-2010", 0},
      {"09-02-2010", -2},  // a later date gives a negative count
  };
  // Midnight of 09-02-2010 lies 2.5 days after this noon, and truncation turns that into -2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(days_before(c.text, now), c.days);
  }
}

TEST(CalendarToFileTimeTest, IsLocalMidnightInFileTimeUnits) {
  std::int64_t stamp = calendar_to_file_time(10, 20, 2005);
  // Dividing by the units per second and removing the 1970 offset turns the stamp back into a
  // time_t, whose local date is then compared.
  std::time_t seconds = static_cast<std::time_t>(stamp / 10000000LL - 11644473600LL);
  EXPECT_EQ(stamp % 10000000LL, 0);
  std::tm local = *std::localtime(&seconds);
  // 105 and 9 are 2005 - 1900 and October counted from 0, as struct tm holds them.
  EXPECT_EQ(local.tm_year, 105);
  EXPECT_EQ(local.tm_mon, 9);
  EXPECT_EQ(local.tm_mday, 20);
  // Taken as standard time: one hour on when summer time is in force.
  EXPECT_EQ(local.tm_hour, local.tm_isdst > 0 ? 1 : 0);
  // Both ends are taken as standard time, so dates one day apart differ by exactly one day of
  // units, even across a summer-time change.
  EXPECT_EQ(calendar_to_file_time(10, 21, 2005) - stamp, kUnitsPerDay);
  EXPECT_EQ(calendar_to_file_time(10, 20, 2005, 23, 59, 59) - stamp,
            (23 * 3600 + 59 * 60 + 59) * 10000000LL);
}

class AgeValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // option_values is global; resetting it and applying the defaults gives every test the same
    // starting state.
    option_values = OptionValues{};
    set_date_defaults();
  }
};

TEST_F(AgeValueTest, DefaultsAre1980AndTonight) {
  EXPECT_EQ(option_values.newer_stamp, calendar_to_file_time(1, 1, 1980));
  std::time_t now = std::time(nullptr);
  std::tm today = *std::localtime(&now);
  EXPECT_EQ(option_values.older_stamp,
            calendar_to_file_time(today.tm_mon + 1, today.tm_mday, today.tm_year + 1900, 23, 59, 59));
}

TEST_F(AgeValueTest, DayCountLeavesTheStamp) {
  std::int64_t before = option_values.older_stamp;
  apply_age_value("30", AgeBound::kOlder);
  EXPECT_EQ(option_values.older_days, 30);
  EXPECT_EQ(option_values.older_stamp, before);
  // No separator and no leading digits, so the day count becomes 0.
  apply_age_value("abc", AgeBound::kNewer);
  EXPECT_EQ(option_values.newer_days, 0);
}

TEST_F(AgeValueTest, DateFillsDaysStampAndMarks) {
  // The trailing "a" sets the access mark. Only positions 0-9 are read as the date, so the day
  // count equals that of the text without the letter.
  apply_age_value("10-20-2005a", AgeBound::kNewer);
  EXPECT_EQ(option_values.newer_stamp, calendar_to_file_time(10, 20, 2005));
  EXPECT_EQ(option_values.newer_days, days_before_today("10-20-2005"));
  EXPECT_EQ(option_values.date_use_access, 1);
  EXPECT_EQ(option_values.date_use_create, 0);
  EXPECT_EQ(option_values.date_use_write, 0);

  apply_age_value("2005-12-01", AgeBound::kOlder);
  EXPECT_EQ(option_values.older_stamp, calendar_to_file_time(12, 1, 2005));

  // Two-digit years: 2005 for the day count, 1905 for the stamp.
  apply_age_value("01-01-05Cw", AgeBound::kOlder);
  EXPECT_EQ(option_values.older_stamp, calendar_to_file_time(1, 1, 1905));
  EXPECT_EQ(option_values.older_days, days_before_today("01-01-2005"));
  // "C" counts as c in either case, and "w" sets the write mark.
  EXPECT_EQ(option_values.date_use_create, 1);
  EXPECT_EQ(option_values.date_use_write, 1);
  EXPECT_EQ(option_values.date_use_access, 1);  // marks are never cleared
}

// Digit runs too long for 32 bits clamp to the nearest end instead of wrapping.
TEST(LeadingIntTest, ReadsLikeAtoiWithinRange) {
  struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"123", 123},       {"  -42x", -42},    {"+7", 7},          {"x9", 0},
      {"", 0},            {"2147483647", 2147483647}, {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(leading_int(c.text), c.value) << c.text;
  // Only the leading digits are read, so a unit suffix such as "k" is ignored.
  EXPECT_EQ(parse_size("100k"), 100);
}

}  // namespace
