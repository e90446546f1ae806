/*
 * Table-driven tests for the formatting functions: each case pairs inputs with the expected text,
 * and its `what` or input is streamed into the failure message. Paths are written with '\' and
 * passed through p, so the same tables hold whatever separator the system uses.
 */
#include "base/formatting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/path.h"

namespace {

// Paths are written here with '\'; this gives them the system's separator.
std::string p(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = platform::kPathSep;
  }
  return path;
}

struct FitCase {
  const char* what;
  std::string path;
  int width;
  std::string want;
};

TEST(FitPathDrive, Table) {
  // The sample is 37 characters. At width 20 the prefix "C:\..." leaves a budget of 14, so the
  // search starts at 23 and finds the separator at 25, giving 18 characters. The no-separator case
  // shows the whole path appended after the prefix.
  const std::string sample = p("C:\\Documents\\Reports\\2010\\summary.htm");
  const FitCase cases[] = {
      {"shortened to the last component", sample, 20, p("C:\\...\\summary.htm")},
      {"room for more components", sample, 23, p("C:\\...\\2010\\summary.htm")},
      {"exactly as long as the width", sample, 37, sample},
      {"wider than the path", sample, 80, sample},
      {"width below 8", sample, 7, sample},
      {"path of 7 characters", p("C:\\a\\bc"), 8, p("C:\\a\\bc")},
      {"last component longer than the budget", p("C:\\a\\averyveryverylongname.txt"), 12,
       p("C:\\...\\averyveryverylongname.txt")},
      {"no separator at all", "abcdefghijklmnop", 10, p("ab\\...abcdefghijklmnop")},
  };
  for (const FitCase& c : cases) EXPECT_EQ(fit_path_drive(c.path, c.width), c.want) << c.what;
}

TEST(FitPathHead, Table) {
  // At width 30, keep is 27 and the tail "\summary.htm" is 12, so 15 head characters
  // "C:\Documents\Re" stay before "...".
  const std::string sample = p("C:\\Documents\\Reports\\2010\\summary.htm");
  const FitCase cases[] = {
      {"head cut to fit", sample, 30, p("C:\\Documents\\Re...\\summary.htm")},
      {"head count zero", sample, 15, p("...\\summary.htm")},
      {"tail longer than width - 3 keeps the end", sample, 12, "...mmary.htm"},
      {"no separator", "abcdefghijklmnopqrst", 12, "...lmnopqrst"},
      {"exactly as long as the width", sample, 37, sample},
      {"width below 11", sample, 10, sample},
      {"path of 10 characters", p("C:\\ab\\cdef"), 11, p("C:\\ab\\cdef")},
  };
  for (const FitCase& c : cases) {
    const std::string got = fit_path_head(c.path, c.width);
    EXPECT_EQ(got, c.want) << c.what;
    if (got != c.path) {
      // The exact-width rule is checked only for shortened results, since an unchanged path may be
      // any length.
      EXPECT_EQ(got.size(), static_cast<std::size_t>(c.width)) << c.what;
    }
  }
}

TEST(GroupThousands, Table) {
  const struct {
    std::int64_t value;
    const char* want;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {100, "100"},
      {999, "999"},
      {1000, "1,000"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {-1, "-1"},
      {-999, "-999"},
      {-1234, "-1,234"},
      {-100000, "-100,000"},
      {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807"},
      {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
  };
  // The minimum case passes only because the magnitude is taken as unsigned.
  for (const auto& c : cases) EXPECT_EQ(group_thousands(c.value), c.want) << c.value;
}

// "Xyz" leaves the month empty, giving two dots in a row. "Aug 3" is too short for a year, so the
// text starts with '.'. The suffix keeps its ':' because colons are replaced before it is
// appended.
TEST(BuildVersion, Table) {
  const struct {
    const char* date;
    const char* time;
    const char* suffix;
    const char* want;
  } cases[] = {
      {"Aug 30 2010", "12:55:16", nullptr, "10.08.30.12.55"},
      {"Jan  5 2024", "09:07:00", nullptr, "24.01.05.09.07"},
      {"Dec 31 1999", "23:59:59", "b", "99.12.31.23.59b"},
      {"Xyz 10 2011", "01:02:03", nullptr, "11..10.01.02"},
      {"Mar 15 2020", "10:20:30", " x:y", "20.03.15.10.20 x:y"},
      {"Aug 3", "1", nullptr, ".08.3.1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(build_version(c.date, c.time, c.suffix), c.want) << c.date << " " << c.time;
}

}  // namespace
