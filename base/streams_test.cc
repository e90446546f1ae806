/*
 * Tests how a platform listing outcome is taken into the table, how privilege failures end the
 * run, and how stream records are laid out and counted. SetUp resets settings, option values,
 * totals and read_failed, then sets time_kind 'w', show_times 1 and zulu 1, so each record carries
 * a write-time column and "GMT". Records are made for a directory that does not exist, so the time
 * lookup fails and every record shows the same zero time. Standard output is captured around each
 * call.
 */
#include "base/streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_state.h"
#include "base/settings.h"
#include "platform/path.h"
#include "tests/test_hooks.h"

namespace {

using platform::StreamListing;
using platform::PrivilegeStep;

const std::string kSep(1, platform::kPathSep);

// Builds an entry in the listing's ":NAME:$DATA" form; report_streams cuts it at the second colon,
// so only ":NAME" shows.
StreamEntry stream(const std::string& name, std::uint64_t size) {
  StreamEntry e;
  e.size = size;
  e.name = ":" + name + ":$DATA";
  return e;
}

// Pads to `width` but never cuts a longer text.
std::string padded(const std::string& text, size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// `n` entries named s0, s1, and so on, each of size 1.
std::vector<StreamEntry> streams(int n) {
  std::vector<StreamEntry> t;
  for (int i = 0; i < n; ++i) t.push_back(stream("s" + std::to_string(i), 1));
  return t;
}

class StreamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = Settings{};
    option_values = OptionValues{};
    run_totals = RunTotals{};
    read_failed = false;
    settings.time_kind = 'w';
    settings.show_times = 1;
    settings.zulu = 1;
  }
};

TEST_F(StreamsTest, ListingOutcomes) {
  struct Case {
    const char* what;
    StreamListing outcome;
    // `count` is the table size expected afterwards: the same as `listed`, except for kNameFailed,
    // which adds one entry.
    int listed;  // streams the platform listed before it stopped
    int count;
    std::string out;
    bool failed;
  };
  const Case cases[] = {
      {"every stream, more than ten", StreamListing::kComplete, 12, 12, "", false},
      {"none", StreamListing::kComplete, 0, 0, "", false},
      {"directory not opened: nothing, silently", StreamListing::kNotOpened, 0, 0, "", false},
      {"header read broke off: the streams before it stay", StreamListing::kHeaderFailed, 2, 2,
       "\n77 stream_list.cc Alt Data Read error", true},
      {"header read failed at once", StreamListing::kHeaderFailed, 0, 0,
       "\n77 stream_list.cc Alt Data Read error", true},
      {"name read failed: a record without a name", StreamListing::kNameFailed, 0, 1, "\n125", true},
      {"name read failed after three", StreamListing::kNameFailed, 3, 4, "\n125", true},
  };
  for (const Case& c : cases) {
    read_failed = false;
    std::vector<StreamEntry> table = streams(c.listed);
    ::testing::internal::CaptureStdout();
    const int count = take_stream_listing(c.outcome, table);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.out) << c.what;
    EXPECT_EQ(count, c.count) << c.what;
    ASSERT_EQ(table.size(), static_cast<size_t>(c.count)) << c.what;
    EXPECT_EQ(read_failed, c.failed) << c.what << ": a broken listing is no success";
    // The entry added for an unreadable name has an empty name and size 0.
    if (c.outcome == StreamListing::kNameFailed) {
      EXPECT_EQ(table.back().name, "") << c.what;
      EXPECT_EQ(table.back().size, 0u) << c.what;
    }
  }
}

// Each failure prints its number, this module's name and what failed, then the advice. The call
// does not return: it throws RunEnded, whose reason must be 10.
TEST_F(StreamsTest, PrivilegeFailuresEndTheRunAsAReadError) {
  const std::string advice = "\nTry using the -S option and rerun program\n\n";
  struct Case {
    PrivilegeStep step;
    std::string out;
  };
  const Case cases[] = {
      {PrivilegeStep::kTokenOpenFailed, "\n222 stream_list.cc Token open error" + advice},
      {PrivilegeStep::kBackupLookupFailed, "\n231 stream_list.cc Privilege error" + advice},
      {PrivilegeStep::kRestoreLookupFailed, "\n238 stream_list.cc LookupPrivilegeValue error" + advice},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    int reason = -1;
    try {
      check_privilege_step(c.step);
    } catch (const RunEnded& e) {
      reason = e.reason;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.out);
    EXPECT_EQ(reason, 10) << c.out;
  }
  // kDone returns normally.
  EXPECT_NO_THROW(check_privilege_step(PrivilegeStep::kDone));
}

// A directory that does not exist: no times can be read, so each record
// names that and shows the zero time, on every platform alike.
const std::string kDir = "no-such-dir" + kSep + "evidence";

// The message each record is preceded by when its times cannot be read.
std::string no_time(const std::string& full) {
  return "\n317 stream_report.cc\nCouldn't get filetime for " + full;
}

// 5000000000 does not fit in 32 bits. The size column is 20 characters wide: a blank and 10
// digits, padded with 9 blanks. With the name's delimiter and the leading blank, 12 blanks come
// before the digits. bytes_done goes from 10 to 5000000010.
TEST_F(StreamsTest, RecordsCountSizesBeyondFourGiB) {
  settings.width = 30;
  std::vector<StreamEntry> table = {stream("big", 5000000000ULL)};
  run_totals.bytes_done = 10;
  ::testing::internal::CaptureStdout();
  // The trailing separator is dropped, so the full name is kDir + ":big", not a name with a
  // doubled separator.
  report_streams(1, kDir + kSep, table);  // a trailing separator is dropped
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            no_time(kDir + ":big") + padded(kDir + ":big", 30) + " " + std::string(11, ' ') +
                "5000000000 00/00/1980 00:00w GMT Dadata \n");
  EXPECT_EQ(run_totals.files_done, 1);
  EXPECT_EQ(run_totals.bytes_done, 5000000010ULL);
}

// count 2 skips the third entry. The unnamed entry's cut name is empty, so its full name is the
// directory itself. path_only ends each record after the name column. bytes_done is 1 + 0 = 1.
TEST_F(StreamsTest, RecordsOfTheFirstCountEntriesOnly) {
  settings.width = 24;
  settings.path_only = 1;
  std::vector<StreamEntry> table = {stream("a", 1), StreamEntry(), stream("c", 3)};
  ::testing::internal::CaptureStdout();
  report_streams(2, kDir, table);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            no_time(kDir + ":a") + padded(kDir + ":a", 24) + " \n" + no_time(kDir) +
                padded(kDir, 24) + " \n")
      << "a stream without a name shows the directory's name";
  EXPECT_EQ(run_totals.files_done, 2);
  EXPECT_EQ(run_totals.bytes_done, 1u);
}

// With time_kind '0' both the times and the zone are left out. Width mode 1 uses fit_path_drive:
// "C:\...\2010:notes" is 17 characters, padded to 20. Mode 3 uses fit_path_head and fills 22
// exactly. In name-only mode the padding is width_given minus 10, at most 46 and never negative.
TEST_F(StreamsTest, NameColumns) {
  const std::string dir = "C:" + kSep + "Documents" + kSep + "Reports" + kSep + "2010";
  struct Case {
    const char* what;
    int width, width_given, width_mode, name_only;
    std::string column;
  };
  const Case cases[] = {
      {"shortened keeping the drive part", 20, 0, 1, 0,
       "C:" + kSep + "..." + kSep + "2010:notes   "},
      {"shortened keeping the head", 22, 0, 3, 0, "C:" + kSep + "Docum..." + kSep + "2010:notes"},
      {"no width: an empty column", 0, 0, 0, 0, ""},
      {"name only: last component and stream, padded", 0, 14, 0, 1, "2010:notes    "},
      {"name only: at most 46 blanks", 0, 100, 0, 1, "2010:notes" + std::string(46, ' ')},
      {"name only: a longer name is never cut", 0, 4, 0, 1, "2010:notes"},
  };
  for (const Case& c : cases) {
    settings.width = c.width;
    settings.width_given = c.width_given;
    settings.name_only = c.name_only;
    option_values.width_mode = c.width_mode;
    settings.time_kind = '0';
    std::vector<StreamEntry> table = {stream("notes", 5)};
    ::testing::internal::CaptureStdout();
    report_streams(1, dir, table);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              no_time(dir + ":notes") + c.column + " " + std::string(20, ' ') + "5 Dadata \n")
        << c.what;
  }
}

}  // namespace
