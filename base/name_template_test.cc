/*
 * Tests the expansion of output-name templates. The four-argument form gets fixed local and UTC
 * times and a fixed computer name, so each expected name can be written out in full; the in-place
 * form is checked only against the year read from the clock. Names are written with '|' and turned
 * into real paths by `path`, so the same table fits either platform separator.
 */
#include "base/name_template.h"

#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "platform/path.h"

namespace {

// Writes a name with '|' standing for the directory separator.
std::string path(std::string text) {
  // Each '|' becomes the platform separator; every other character is kept as written.
  for (char& c : text) {
    if (c == '|') c = platform::kPathSep;
  }
  return text;
}

// Takes a calendar year and a month counted from 1, and stores them in the `std::tm` encoding:
// years since 1900 and months from 0. For example, 2010-08-31 becomes tm_year 110, tm_mon 7,
// tm_mday 31.
std::tm make_tm(int year, int month, int day, int hour, int minute) {
  std::tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  return tm;
}

TEST(NameTemplateTest, ExpandsFromTheTemplateStart) {
  // Local time 31 August 2010 01:05; UTC still 30 August 23:05.
  const std::tm local = make_tm(2010, 8, 31, 1, 5);
  // UTC is one calendar day behind local time here, so a case that should use UTC shows 0830 where
  // the local-time cases show 0831.
  const std::tm utc = make_tm(2010, 8, 30, 23, 5);
  // In each case, `name` is the template and `expanded` is the expected result after both are
  // passed through `path`.
  struct {
    const char* name;
    const char* expanded;
  } cases[] = {
      {"C:|OUT|YYYYMMDD.TXT", "C:|OUT|20100831.TXT"},
      {"C:|OUT|YYMMDDHHmm.TXT", "C:|OUT|100831_0105.TXT"},
      {"C:|OUT|YYMMDDhhmm.TXT", "C:|OUT|100831_0105.TXT"},
      {"C:|OUT|YYYY|MMDD.TXT", "C:|OUT|YYYY|0831.TXT"},
      {"C:|OUT|COMPUTERNAME_MMDD.TXT", "C:|OUT|HOST0831.TXT"},
      {"C:|MY.DIR|YYYYMMDD.TXT", "C:|MY.DIR|20100831.DIR|YYYYMMDD.TXT"},
      {"C:|LOG|YYYYMMDD.LOG", "C:|LOG|20100830.LOG"},  // 'G': UTC date
      {"C:|OUT|YYMM", "C:|OUT|1008"},
      {"C:|OUT|report.txt", "C:|OUT|report.txt"},     // no template
      {"C:|OUTYYYY.TXT", "C:|OUTYYYY.TXT"},           // YYYY not after a separator
  };
  // A case without a template must come out unchanged. That is why the `has_name_template` check
  // can compare the name with its expected expansion.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(has_name_template(path(c.name)), path(c.name) != path(c.expanded));
    // Traced example: in "C:|LOG|YYYYMMDD.LOG" the tail holds the 'G' of "LOG", so the UTC date
    // 20100830 is used. In "C:|MY.DIR|..." the extension is taken from the first '.', the one
    // inside the directory name, and is appended after the expanded part.
    EXPECT_EQ(expand_name_template(path(c.name), local, utc, "HOST"), path(c.expanded));
  }
}

TEST(NameTemplateTest, UnknownComputerNameGivesNothing) {
  const std::tm t = make_tm(2010, 8, 30, 12, 55);
  // An empty computer name adds nothing, so only the extension follows the directory.
  EXPECT_EQ(expand_name_template(path("|out|COMPUTERNAME.log"), t, t, ""), path("|out|.log"));
  // A 300-character computer name is cut to its first 259 characters.
  EXPECT_EQ(expand_name_template(path("|out|COMPUTERNAME"), t, t, std::string(300, 'h')),
            path("|out|") + std::string(259, 'h'));
}

// The in-place form reads the clock itself. The test only checks the four-digit year, reading the
// local clock again afterwards.
TEST(NameTemplateTest, InPlaceFormUsesTheCurrentYear) {
  std::string name = path("|tmp|YYYY.txt");
  expand_name_template(&name);
  std::time_t now = std::time(nullptr);
  int year = std::localtime(&now)->tm_year + 1900;
  EXPECT_EQ(name, path("|tmp|") + std::to_string(year) + ".txt");
}

}  // namespace
