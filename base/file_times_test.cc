/*
 * Checks split_file_times on fixed raw times placed in all three slots, both in UTC and in local
 * time: a real time to the millisecond, a stored 0, a moment in 1601, and a value no system
 * converts. It then checks that the raw values are kept in the record, that 1 comes back only when
 * none of the three converts, and that get_file_times leaves the record untouched for an object it
 * cannot reach.
 */
#include "base/file_times.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// 2010-08-30 12:55:30.250 UTC.
constexpr std::uint64_t kSummer2010 = 129276465302500000ULL;
// 1601-06-01 10:20:30.500 UTC: a real moment in the year of the zero time.
constexpr std::uint64_t kYear1601 = 130836305000000ULL;
// Beyond what any system converts (the sign bit of a file time).
constexpr std::uint64_t kUnconvertible = 0x8000000000000000ULL;

// A plain copy of the parts, so they can be compared field by field with the case name in each
// message.
struct Parts {
  int month, day, year, hour, minute, second, millisecond;
};

Parts parts_of(const TimeParts& t) {
  return {t.month, t.day, t.year, t.hour, t.minute, t.second, t.millisecond};
}

void expect_parts(const TimeParts& t, const Parts& want, const std::string& what) {
  const Parts got = parts_of(t);
  EXPECT_EQ(got.month, want.month) << what;
  EXPECT_EQ(got.day, want.day) << what;
  EXPECT_EQ(got.year, want.year) << what;
  EXPECT_EQ(got.hour, want.hour) << what;
  EXPECT_EQ(got.minute, want.minute) << what;
  EXPECT_EQ(got.second, want.second) << what;
  EXPECT_EQ(got.millisecond, want.millisecond) << what;
}

// Equal to a default TimeParts: month 0, day 0, year 1980, and all clock fields 0.
const Parts kZero = {0, 0, 1980, 0, 0, 0, 0};

TEST(SplitFileTimes, RulesForEachTime) {
  struct Case {
    const char* what;
    std::uint64_t raw;
    bool gmt;
    Parts want;
  };
  // For 1601 the date and clock are cleared but the milliseconds stay, since split_one copies
  // every part before clearing.
  const Case cases[] = {
      {"a time in UTC, to the millisecond", kSummer2010, true, {8, 30, 2010, 12, 55, 30, 250}},
      {"stored 0 is the zero time", 0, true, kZero},
      {"stored 0 is the zero time in local time too, whatever the zone", 0, false, kZero},
      {"the year 1601: zero date and clock, milliseconds kept", kYear1601, true,
       {0, 0, 1980, 0, 0, 0, 500}},
      {"the year 1601 in local time (no zone moves June out of it)", kYear1601, false,
       {0, 0, 1980, 0, 0, 0, 500}},
      {"a time that cannot be converted shows the zero time", kUnconvertible, true, kZero},
      {"...in local time too", kUnconvertible, false, kZero},
  };
  for (const Case& c : cases) {
    // The same raw time in each of the three places: each is split alike.
    platform::RawFileTimes raw;
    // With the same value in every slot, the order in which the slots are split cannot matter.
    raw.creation = raw.access = raw.write = c.raw;
    FileTimes record;
    split_file_times(raw, &record, c.gmt);
    expect_parts(record.write, c.want, std::string(c.what) + " (write)");
    expect_parts(record.access, c.want, std::string(c.what) + " (access)");
    expect_parts(record.creation, c.want, std::string(c.what) + " (creation)");
  }
}

TEST(SplitFileTimes, KeepsRawTimesAndFailsOnlyWhenNoneConverts) {
  platform::RawFileTimes raw;
  raw.creation = kYear1601;
  raw.access = kUnconvertible;
  raw.write = kSummer2010;
  FileTimes record;
  // Creation (1601) and write both convert, so the result is 0 even though access does not.
  EXPECT_EQ(split_file_times(raw, &record, true), 0);
  EXPECT_EQ(record.raw_creation, kYear1601);
  EXPECT_EQ(record.raw_access, kUnconvertible);
  EXPECT_EQ(record.raw_write, kSummer2010);
  expect_parts(record.write, {8, 30, 2010, 12, 55, 30, 250}, "each time is its own");

  raw.creation = raw.write = kUnconvertible;
  // Now all three values fail to convert.
  EXPECT_EQ(split_file_times(raw, &record, true), 1) << "none of the three converts";
  raw.write = 0;
  // A stored 0 counts as converted without any platform call, so one zero slot is enough for 0.
  EXPECT_EQ(split_file_times(raw, &record, true), 0) << "the zero time is a time";
}

TEST(GetFileTimes, MissingObjectLeavesTheRecord) {
  FileTimes record;
  record.write.year = 2001;
  record.raw_write = 42;
  // A path under a missing directory cannot be read, so get_file_times returns 1 before it writes
  // anything, and the values set above remain.
  EXPECT_EQ(get_file_times("no-such-directory-here/nor-here", &record, true), 1);
  EXPECT_EQ(record.write.year, 2001);
  EXPECT_EQ(record.raw_write, 42u);
}

}  // namespace
